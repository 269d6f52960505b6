// A save makes its sheets' XML on helper threads. The system may refuse a helper (under an
// address-space limit, no room left for its stack): the save must then make the pieces on the
// thread that saves rather than end the process; and memory that runs out as a helper starts ends the save as
// such, the helpers started before it stopped, never a save that waits for them for ever.
#include <gtest/gtest.h>

#include <cerrno>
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

// A book of kRows x kCols numbers, to be saved with four threads.
Workbook& FilledBook(Application& app) {
    Workbook& book = app.GetWorkbooks().Add();
    VariantArray block(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) block.At(r, c) = Value(r, c);
    book.Worksheets(1).GetRange(1, 1, kRows, kCols).SetValue(block);
    book.SetSaveThreads(4);
    return book;
}

// The system's refusal (no room for the stack, too many threads) of the first, second or third
// helper: the save is whole, its pieces made by the helpers that started and the saving thread.
// In a child, so that a save left waiting for a helper is ended and told as blocked.
TEST(WorkbookSaveThreads, HelpersThatCannotStartLeaveThePiecesToTheSaver) {
    os::testing::TTempFolder folder("save-threads");
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE("start " + std::to_string(failing) + " refused");
        const fs::path file = folder.Path() / ("book" + std::to_string(failing) + ".xlsx");
        const auto run = os::testing::RunInChild([](std::string&) { return true; },
                                                 [&](std::string&) {
                                                     Application app;
                                                     Workbook& book = FilledBook(app);
                                                     os::FailThreadStartForTesting(failing, EAGAIN);
                                                     book.SaveAs(file.string());
                                                     return 0;
                                                 },
                                                 60);
        ASSERT_EQ(run.Signal, 0) << run.Message;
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
}

TEST(WorkbookSaveThreads, MemoryThatRunsOutStartingAHelperEndsTheSaveWithNoneLeftWaiting) {
    os::testing::TTempFolder folder("save-threads");
    const fs::path file = folder.Path() / "book.xlsx";
    // The second and the third helper of four fail: one or two started before them.
    for (const int failing : {2, 3}) {
        SCOPED_TRACE("start " + std::to_string(failing) + " fails");
        // A save left waiting sleeps without working: the child is ended and told as blocked.
        const auto run = os::testing::RunInChild([](std::string&) { return true; },
                                                 [&](std::string& message) {
                                                     Application app;
                                                     Workbook& book = FilledBook(app);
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
