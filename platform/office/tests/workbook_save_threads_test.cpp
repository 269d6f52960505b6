// A save makes its sheets' XML on helper threads. Under an address-space limit the system may have
// no room left for a helper's stack: the save must then make the pieces on the thread that saves
// rather than end the process; and memory that runs out as a helper starts ends the save as such,
// the helpers started before it stopped, never a save that waits for them for ever.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/office/workbook.h"
#include "platform/os/memory.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/os/thread.h"

namespace office {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 2000, kCols = 20;  // 40,000 cells: several pieces

double Value(int r, int c) {
    return r * 1000.0 + c + 0.25;
}

TEST(WorkbookSaveThreads, HelpersThatCannotStartLeaveThePiecesToTheSaver) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("save-threads");
    const fs::path warm = folder.Path() / "warm.xlsx", file = folder.Path() / "book.xlsx";
    const auto run = os::testing::RunWithAddressLimit([&](std::string& message) {
        Application app;
        Workbook& book = app.GetWorkbooks().Add();
        VariantArray block(kRows, kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) block.At(r, c) = Value(r, c);
        book.Worksheets(1).GetRange(1, 1, kRows, kCols).SetValue(block);
        // One save on the saving thread alone leaves the buffers a save takes in the allocator, and
        // no thread's stack behind.
        book.SetSaveThreads(1);
        book.SaveAs(warm.string());
        // Then room for 4 MB of new mappings: enough for the save, none for a helper's stack (8 MB).
        const uint64_t cap = os::testing::MappedBytes() + (uint64_t{4} << 20);
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            message = "setrlimit failed";
            return 2;
        }
        book.SetSaveThreads(4);
        book.SaveAs(file.string());
        return 0;
    });
    ASSERT_EQ(run.Code, 0) << run.Message;

    Application app;
    Workbook& back = app.GetWorkbooks().Open(file.string());
    int cells = 0;
    back.Worksheets(1).ForEachCell([&](int row, int column, const Variant& value) {
        ++cells;
        EXPECT_EQ(value, Variant(Value(row - 1, column - 1))) << row << "," << column;
    });
    EXPECT_EQ(cells, kRows * kCols);
}

TEST(WorkbookSaveThreads, MemoryThatRunsOutStartingAHelperEndsTheSaveWithNoneLeftWaiting) {
    os::testing::TTempFolder folder("save-threads");
    const fs::path file = folder.Path() / "book.xlsx";
    // The second and the third helper of four fail: one or two started before them.
    for (const int failing : {2, 3}) {
        SCOPED_TRACE("start " + std::to_string(failing) + " fails");
        // A save left waiting sleeps without working: the child is ended and told as blocked.
        const auto run =
            os::testing::RunInChild([](std::string&) { return true; },
                                    [&](std::string& message) {
                                        Application app;
                                        Workbook& book = app.GetWorkbooks().Add();
                                        VariantArray block(kRows, kCols);
                                        for (int r = 0; r < kRows; ++r)
                                            for (int c = 0; c < kCols; ++c) block.At(r, c) = Value(r, c);
                                        book.Worksheets(1).GetRange(1, 1, kRows, kCols).SetValue(block);
                                        book.SetSaveThreads(4);
                                        os::FailThreadStartForTesting(failing);
                                        try {
                                            book.SaveAs(file.string());
                                        } catch (const std::exception& e) {
                                            message = e.what();
                                            return os::IsOutOfMemory(e) ? 0 : 1;
                                        }
                                        message = "saved";
                                        return 1;
                                    },
                                    60);
        EXPECT_EQ(run.Signal, 0) << run.Message;
        EXPECT_EQ(run.Code, 0) << run.Message;
        EXPECT_FALSE(fs::exists(file));
    }
}

}  // namespace
}  // namespace office
