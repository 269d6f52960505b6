// A run is measured before it starts: the memory its results take in the store and in the workbook
// the export fills. The export is measured by running its own sequence with the blocks sized
// instead of filled, so the cells it counts must be the cells the workbook keeps, sheet choice by
// sheet choice, and the run is refused, naming both figures, when they do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "app/excel_export.h"
#include "app/tests/batch_model_test_support.h"
#include "model/paddock.h"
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

// A temporary folder holding a copy of the example as farm.ztsx beside the Ruakura climate.
struct FarmFolder {
    os::testing::TTempFolder folder{"export-memory"};
    fs::path file = folder.Path() / "farm.ztsx";
    explicit FarmFolder(const fs::path& example) {
        fs::copy_file(example, file);
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), folder.Path() / "ruakura.silo.txt");
    }
};

// An export's choices, named for the trace.
struct ChoicesCase {
    const char* what;
    TExportChoices choices;
};

TEST(ExportMemory, TheMeasureCountsTheCellsTheWorkbookKeepsAndIsTakenBeforeTheRun) {
    const FarmFolder farm(kExample);
    const ChoicesCase cases[] = {
        {"every sheet", {true, true, true, true, true, 1}},
        {"greenhouse gases only", {true, false, false, false, false, 1}},
        {"stock only", {false, true, false, false, false, 1}},
        {"paddocks only", {false, false, true, false, false, 1}},
        {"soil profiles of paddock 3", {false, false, false, true, true, 3}},
        {"soil profiles of a paddock the farm lacks", {false, false, false, true, true, 9}},
    };
    testing::TBatchRunner runner(farm.folder.Path());
    TBatchModel& model = runner.Model();
    for (const ChoicesCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(farm.file));
        model.PlanExport(c.choices);
        const TRunOutcome outcome = runner.Run();
        ASSERT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.reason;
        const model::TStorage& store = model.Storage();
        const TExportSize size = MeasureExport(ReadExportSim(model.Sim()), store.Dates(), c.choices);
        // What the store was asked to leave room for is the export's peak as measured before the run:
        // in memory, beside the stored rows the run writes (each paddock's layers); in address
        // space, beside every stored row, with what the export and the days' helpers map unwritten.
        int layers = 0;
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            if (model.Sim().GetImplementPaddock(p))
                layers = std::max(layers, model.Sim().Paddocks[p]->SoilParams().NoSoilLayers);
        ASSERT_LT(layers, model::kMaxLayers);
        EXPECT_EQ(store.NeededMemoryBytes(),
                  model::TStorage::UsedBytes(store.Dates(), store.NoPdks(), store.NoAns(),
                                             store.IncludePatches(), layers) +
                      size.PeakBytes());
        EXPECT_EQ(store.NeededAddressBytes(),
                  model::TStorage::RequiredBytes(store.Dates(), store.NoPdks(), store.NoAns(),
                                                 store.IncludePatches()) +
                      size.PeakBytes() + RunAddressOnlyBytes(model.Sim(), size));
        EXPECT_LT(store.NeededMemoryBytes(), store.NeededAddressBytes());

        ASSERT_TRUE(model.ExportResults(farm.file.string(), c.choices, outcome));
        ASSERT_NE(model.Exporter().xlBook, nullptr);
        EXPECT_EQ(size.Cells, KeptCells(*model.Exporter().xlBook));
        EXPECT_GT(size.Cells, 0u);
        model.DiscardWorkbook();
    }
}

// The memory a run asks, worked out from the workbook it fills: the results' rows in the store
// beside what the workbook takes at the save, by the sizes the program documents. A cell is 16
// bytes (office::CellValue); a results block has four texts of 64 bytes beside its cells; the
// block being filled is an array of variants; the save works on eight threads with 1.5 MiB each;
// and its plan of pieces (office::SavePlanBytes) is counted over the cells the blocks' ranges span,
// the sheets with Info (a block of kInfoRows rows and 4 columns), the most blocks a sheet holds
// and the blocks with the labels, Info's and a stopped run's note. The workbook's blocks are
// counted as it keeps them: a label is a range of one cell, a results block a range a row and a
// column wider than the array it was given.
TEST(ExportMemory, TheMemoryARunAsksIsWhatTheWorkbookItFillsTakesBesideTheResults) {
    static_assert(sizeof(office::CellValue) == 16);
    const FarmFolder farm(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx");
    const ChoicesCase cases[] = {
        {"every sheet", {true, true, true, true, true, 1}},
        {"greenhouse gases only", {true, false, false, false, false, 1}},
        {"soil profiles only", {false, false, false, true, true, 1}},
    };
    testing::TBatchRunner runner(farm.folder.Path());
    TBatchModel& model = runner.Model();
    for (const ChoicesCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(farm.file));
        model.PlanExport(c.choices);
        const TRunOutcome outcome = runner.Run();
        ASSERT_EQ(TRunOutcome::Completed, outcome.kind) << outcome.reason;
        const model::TStorage& store = model.Storage();
        ASSERT_TRUE(model.ExportResults(farm.file.string(), c.choices, outcome));
        office::Workbook& book = *model.Exporter().xlBook;
        uint64_t cells = 0, blocks = 0, labels = 0, largest = 0, spanned = 0, widest = 0;
        const uint64_t sheets = static_cast<uint64_t>(book.WorksheetCount()) - 1;
        for (int i = 2; i <= book.WorksheetCount(); ++i) {
            const std::vector<office::CellBlock>& kept = book.Worksheets(i).Store().blocks;
            widest = std::max<uint64_t>(widest, kept.size());
            for (const office::CellBlock& b : kept) {
                const uint64_t given =
                    static_cast<uint64_t>(b.givenRows) * static_cast<uint64_t>(b.givenCols);
                cells += given;
                spanned += static_cast<uint64_t>(b.rows) * static_cast<uint64_t>(b.cols);
                if (b.rows == 1 && b.cols == 1) {
                    ++labels;
                    continue;
                }
                EXPECT_EQ(b.rows, b.givenRows + 1);
                EXPECT_EQ(b.cols, b.givenCols + 1);
                ++blocks;
                largest = std::max(largest, given);
            }
        }
        ASSERT_GT(blocks, 0u);
        const uint64_t plan = office::SavePlanBytes(spanned + uint64_t{kInfoRows} * 4, sheets + 1,
                                                    std::max<uint64_t>(widest, 2), blocks + labels + 2);
        const uint64_t workbook =
            cells * 16 + blocks * 4 * 64 + largest * sizeof(office::Variant) + 8 * (uint64_t{3} << 19) + plan;
        int layers = 0;
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            if (model.Sim().GetImplementPaddock(p))
                layers = std::max(layers, model.Sim().Paddocks[p]->SoilParams().NoSoilLayers);
        const uint64_t results = model::TStorage::UsedBytes(store.Dates(), store.NoPdks(), store.NoAns(),
                                                            store.IncludePatches(), layers);
        std::printf(
            "%s: %llu cells in %llu blocks and %llu labels on %llu sheets, the plan %llu bytes; "
            "%llu bytes asked\n",
            c.what, static_cast<unsigned long long>(cells), static_cast<unsigned long long>(blocks),
            static_cast<unsigned long long>(labels), static_cast<unsigned long long>(sheets),
            static_cast<unsigned long long>(plan),
            static_cast<unsigned long long>(store.NeededMemoryBytes()));
        EXPECT_EQ(results + workbook, store.NeededMemoryBytes());
        model.DiscardWorkbook();
    }
}

// A farm whose results and workbook need more than the limit is refused before its first day, and
// the reason names what it needs and what there is: the need rounded up, what there is rounded
// down, so that a limit one byte short of the need never reads as enough.
TEST(ExportMemory, ARunThatDoesNotFitIsRefusedNamingItsNeed) {
    const FarmFolder farm(kExample);
    const os::testing::TTempFolder& folder = farm.folder;
    testing::TBatchRunner runner(folder.Path());
    TBatchModel& model = runner.Model();
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(folder.Path() / "farm.ztsx"));
    const model::TStorage_dates dates =
        model::MakeStorageDates(model.Sim().FDates.dt_start, model.Sim().FDates.dt_end);
    const uint64_t storeAlone = model::TStorage::RequiredBytes(dates, 4, 1, false);
    // The store alone fits, with the workbook it does not; then a limit a byte short of the need.
    uint64_t needed = 0;
    for (const bool byteShort : {false, true}) {
        SCOPED_TRACE(byteShort ? "a byte short" : "the store alone fits");
        ASSERT_EQ(TLoadCode::Loaded, runner.Load(folder.Path() / "farm.ztsx"));
        const uint64_t limit = byteShort ? needed - 1 : storeAlone + (1u << 20);
        model.Storage().SetMemoryLimit(limit);
        int days = 0;
        const TRunOutcome outcome = model.RunSimulation([&] {
            ++days;
            return false;
        });
        EXPECT_EQ(TRunOutcome::Refused, outcome.kind);
        EXPECT_EQ(days, 0);
        needed = model.Storage().NeededBytes();
        EXPECT_GT(needed, storeAlone + (1u << 20));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            outcome.reason, m,
            std::regex(
                "needs about (\\d+) MiB of memory for its results and their workbook, (\\d+) MiB available")))
            << outcome.reason;
        EXPECT_EQ(std::stoull(m[1]), (needed + (1u << 20) - 1) >> 20) << outcome.reason;
        EXPECT_EQ(std::stoull(m[2]), limit >> 20) << outcome.reason;
        EXPECT_LT(std::stoull(m[2]), std::stoull(m[1])) << outcome.reason;
    }
}

}  // namespace
}  // namespace app
