#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/office/workbook.h"

namespace fs = std::filesystem;

namespace {
// Peak resident memory of this process since the last reset, in kB.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 20, '\n');
    }
    return -1;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
}  // namespace

// Ten million numbers in 100 blocks of 1000 rows × 100 columns. Holding them costs what it costs;
// saving them must not: the writer holds only the pieces of sheet XML its threads are deflating
// and the deflated ones waiting to be written.
TEST(BoundedSave, TenMillionCells) {
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Add();
    office::Worksheet& ws = book.Worksheets(1);
    office::VariantArray block(1000, 100);
    for (int b = 0; b < 100; ++b) {
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 100; ++c)
                block.At(r, c) = static_cast<double>(b * 100000 + r * 100 + c) / 7.0;
        ws.GetRange(1 + b * 1000, 1, 1000 + b * 1000, 100).SetValue(block);
    }
    const fs::path file = fs::temp_directory_path() / ("zelto-10m-" + std::to_string(::getpid()) + ".xlsx");
    ResetPeak();
    const long before = PeakKb();
    book.SaveAs(file.string());
    const long during = PeakKb() - before;
    std::printf("saving 10,000,000 cells: peak grew by %ld kB over %ld kB held; file %ld MB\n", during,
                before, static_cast<long>(fs::file_size(file) / 1000000));
    fs::remove(file);
    ASSERT_GT(before, 0) << "no peak figure on this kernel";
    // A few pieces of XML and their deflated bytes per thread: far below the 160 MB the cells take.
    EXPECT_LT(during, 64 * 1024);
}
