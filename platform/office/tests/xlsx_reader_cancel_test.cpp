// A workbook read given a cancel request (ReadBounds::Cancel) ends soon after the request is set,
// whether Open is reading the workbook's parts or a sheet is read at its first use, with
// xml::EReadCancelled and never as a damaged workbook; a sheet left unread by a cancel reads at its
// next use, and a request never set changes nothing read.
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/office/testing/deflated_package.h"
#include "platform/office/workbook.h"
#include "platform/os/testing/temp_folder.h"
#include "xml/read_cancel.h"

using namespace office;
using office::testing::TGeneratedPart;

namespace {

constexpr const char* kMain =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// Elements the reader passes over, 240 MB of them: reading them whole takes seconds.
TGeneratedPart Padded(const std::string& head, const std::string& tail) {
    TGeneratedPart p;
    p.Head = head;
    p.Chunk = "<x/>";
    p.Repeat = 60000000;
    p.Tail = tail;
    return p;
}

TGeneratedPart Plain(const std::string& text) {
    TGeneratedPart p;
    p.Head = text;
    return p;
}

const std::string kDays =
    "<row r=\"1\"><c><v>36526</v></c><c t=\"s\"><v>0</v></c><c><v>21.25</v></c></row>"
    "<row r=\"2\"><c><v>36527</v></c><c t=\"inlineStr\"><is><t>dry</t></is></c><c><v>-3.5</v></c></row>";
const std::string kStrings =
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>wet</t></si></sst>";

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads the workbook's first sheet whole.
VariantArray ReadFirstSheet(const std::string& file, const ReadBounds& bounds) {
    Application app;
    Workbook& book = app.GetWorkbooks().Open(file, bounds);
    return book.Worksheets(1).UsedRange().Value();
}

}  // namespace

// The request comes from another thread once the reading thread has spent a fifth of a second of
// processor time reading, well inside the part; the bound is on the processor time the reading
// thread spends after it (a second, generous), which a loaded machine does not stretch.
TEST(XlsxReaderCancel, ARequestSetWhileAPartIsReadEndsTheReadSoon) {
    os::testing::TTempFolder folder("zelto-xlsx-cancel");
    const std::string file = (folder.Path() / "large.xlsx").string();
    struct Case {
        const char* what;
        TGeneratedPart sheet;
        std::optional<TGeneratedPart> strings;
    };
    const Case cases[] = {
        {"the shared strings, read by Open",
         Plain(kMain + ("<sheetData>" + kDays + "</sheetData></worksheet>")),
         Padded(
             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>wet</t></si>",
             "</sst>")},
        {"the sheet, read at its first use",
         Padded(kMain + std::string("<sheetData>"), kDays + "</sheetData></worksheet>"), Plain(kStrings)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office::testing::WriteGeneratedWorkbook(file, c.sheet, c.strings ? &*c.strings : nullptr);
        clockid_t reading{};
        ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &reading));
        const double start = CpuSeconds(reading);
        std::atomic<bool> cancel{false}, ended{false};
        double requested = -1;
        std::thread requester([&] {
            while (!ended.load() && CpuSeconds(reading) < start + 0.2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            requested = CpuSeconds(reading);
            cancel.store(true);
        });
        ReadBounds bounds;
        bounds.Cancel = &cancel;
        bool cancelled = false;
        try {
            ReadFirstSheet(file, bounds);
        } catch (const xml::EReadCancelled&) {
            cancelled = true;
        }
        const double finished = CpuSeconds(reading);
        ended.store(true);
        requester.join();
        EXPECT_TRUE(cancelled);
        std::printf("%s: %.3f s of processor time after the request\n", c.what, finished - requested);
        EXPECT_LT(finished - requested, 1.0);
    }
}

// A request set before Open ends it; one set before a sheet's first use leaves the sheet unread,
// and once cleared the sheet reads as it does in a workbook read with no request at all.
TEST(XlsxReaderCancel, ARequestSetBeforeAReadEndsItAndTheSheetReadsOnceCleared) {
    os::testing::TTempFolder folder("zelto-xlsx-cancel");
    const std::string file = (folder.Path() / "days.xlsx").string();
    const TGeneratedPart strings = Plain(kStrings);
    office::testing::WriteGeneratedWorkbook(
        file, Plain(kMain + ("<sheetData>" + kDays + "</sheetData></worksheet>")), &strings);
    const VariantArray expected = ReadFirstSheet(file, {});
    ASSERT_EQ(2, expected.Rows());
    ASSERT_EQ(3, expected.Cols());
    EXPECT_EQ(Variant(std::string("wet")), expected.At(0, 1));

    std::atomic<bool> cancel{true};
    ReadBounds bounds;
    bounds.Cancel = &cancel;
    Application app;
    EXPECT_THROW(app.GetWorkbooks().Open(file, bounds), xml::EReadCancelled);
    cancel.store(false);
    Workbook& book = app.GetWorkbooks().Open(file, bounds);
    cancel.store(true);
    EXPECT_THROW(book.Worksheets(1).UsedRange().Value(), xml::EReadCancelled);
    cancel.store(false);
    const VariantArray read = book.Worksheets(1).UsedRange().Value();
    ASSERT_EQ(expected.Rows(), read.Rows());
    ASSERT_EQ(expected.Cols(), read.Cols());
    for (int r = 0; r < read.Rows(); ++r)
        for (int c = 0; c < read.Cols(); ++c) EXPECT_EQ(expected.At(r, c), read.At(r, c)) << r << ", " << c;
}

// A sheet of many cells takes its time again after its read, as its row index is built at the
// first read of a range: the request is looked at there too, after the read's poll (which also runs
// as the part is parsed), and a cancelled index leaves nothing behind: the next read builds the
// whole of it. Here the poll itself asks for the cancel, as a window's Cancel handled in it does.
TEST(XlsxReaderCancel, ARequestSetWhileASheetIsIndexedEndsTheIndexAndTheNextReadIsWhole) {
    os::testing::TTempFolder folder("zelto-xlsx-cancel");
    const std::string file = (folder.Path() / "rows.xlsx").string();
    constexpr int kRows = 100000;
    TGeneratedPart sheet;
    sheet.Head = kMain + std::string("<sheetData>");
    sheet.Chunk = "<row><c><v>7</v></c><c><v>2.5</v></c></row>";
    sheet.Repeat = kRows;
    sheet.Tail = "</sheetData></worksheet>";
    office::testing::WriteGeneratedWorkbook(file, sheet);

    std::atomic<bool> cancel{false};
    int polls = 0, cancelAtPoll = 0;
    ReadBounds bounds;
    bounds.Cancel = &cancel;
    bounds.Poll = [&] {
        if (++polls == cancelAtPoll) cancel.store(true);
    };
    Application app;
    Worksheet& read = app.GetWorkbooks().Open(file, bounds).Worksheets(1);
    read.Store();
    EXPECT_GT(polls, 0) << "the poll ran as the sheet was parsed";

    // A few thousand cells into the index.
    polls = 0;
    cancelAtPoll = 3;
    EXPECT_THROW(read.Store().Index(), xml::EReadCancelled);
    EXPECT_EQ(3, polls);

    cancel.store(false);
    cancelAtPoll = 0;
    const VariantArray values = read.UsedRange().Value();
    ASSERT_EQ(kRows, values.Rows());
    ASSERT_EQ(2, values.Cols());
    for (int r = 0; r < kRows; ++r) {
        ASSERT_EQ(Variant(7.0), values.At(r, 0)) << "row " << r + 1;
        ASSERT_EQ(Variant(2.5), values.At(r, 1)) << "row " << r + 1;
    }
}
