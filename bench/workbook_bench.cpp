// Writing a results-sized workbook three ways in one run: through our workbook object model (with
// its default threads and with one), through plain libxlsxwriter calls, and with openpyxl's
// write-only mode (Debian's Python). The ratios against the peers are what matters; absolute
// times depend on the machine. Times are wall-clock: the object model's save runs on several
// threads. Each case also reports the file's size, the process's peak resident memory while it
// wrote (`peak_MB`: for ours filling the workbook and saving it), and for ours how far that peak
// rose above what the process held when the save began (`save_rise_MB`, the cells held by then).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/office/workbook.h"

namespace fs = std::filesystem;

namespace {

// A run's workbook: a daily sheet per paddock, 30 years of days by 40 series.
constexpr int kSheets = 4;
constexpr int kRows = 30 * 365;
constexpr int kCols = 40;

double Value(int sheet, int r, int c) {
    return (sheet * 7 + r * 0.37 + c * 1.3) / 3.0;
}

// Starts a new peak of the resident set (the kernel resets VmHWM on "5").
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A memory figure of /proc/self/status in bytes (VmHWM the peak resident set, VmRSS the current one).
double StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

fs::path Target(const char* name) {
    return fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".xlsx");
}

void OurObjectModel(benchmark::State& state) {
    double rise = 0, peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        office::Application app;
        office::Workbook& book = app.GetWorkbooks().Add();
        for (int s = 0; s < kSheets; ++s) {
            office::Worksheet& ws = s == 0 ? book.Worksheets(1) : book.AddSheetAfterLast();
            ws.SetName("Paddock " + std::to_string(s + 1));
            office::VariantArray block(kRows, kCols);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c) block.At(r, c) = Value(s, r, c);
            ws.GetRange(2, 1, kRows + 1, kCols).SetValue(block);
        }
        book.SetSaveThreads(static_cast<int>(state.range(0)));
        const double held = StatusBytes("VmHWM:");
        ResetPeakMemory();
        const double before = StatusBytes("VmRSS:");
        book.SaveAs(Target("ours").string());
        const double saving = StatusBytes("VmHWM:");
        rise = std::max(rise, saving - before);
        peak = std::max({peak, held, saving});
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(Target("ours"))) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["save_rise_MB"] = rise / 1e6;
    fs::remove(Target("ours"));
    state.counters["cells"] = kSheets * kRows * kCols;
}

void PlainLibxlsxwriter(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(Target("plain").c_str(), &options);
        for (int s = 0; s < kSheets; ++s) {
            lxw_worksheet* ws = workbook_add_worksheet(wb, ("Paddock " + std::to_string(s + 1)).c_str());
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c),
                                           Value(s, r, c), nullptr);
        }
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
        peak = std::max(peak, StatusBytes("VmHWM:"));
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(Target("plain"))) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    fs::remove(Target("plain"));
}

void OpenpyxlWriteOnly(benchmark::State& state) {
    const fs::path script = fs::temp_directory_path() / ("bench" + std::to_string(::getpid()) + ".py");
    std::ofstream(script) << "import sys, openpyxl\n"
                             "wb = openpyxl.Workbook(write_only=True)\n"
                             "for s in range("
                          << kSheets
                          << "):\n    ws = wb.create_sheet('Paddock %d' % (s + 1))\n    ws.append([])\n"
                          << "    for r in range(" << kRows << "):\n"
                          << "        ws.append([(s * 7 + r * 0.37 + c * 1.3) / 3.0 for c in range(" << kCols
                          << ")])\n"
                          << "wb.save(sys.argv[1])\n";
    const std::string cmd = "/usr/bin/python3 " + script.string() + " " + Target("openpyxl").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("openpyxl failed");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    fs::remove(script);
    fs::remove(Target("openpyxl"));
}

}  // namespace

// Argument: the save's threads, 0 for its default (one per processor it may run on, at most 8).
BENCHMARK(OurObjectModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PlainLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OpenpyxlWriteOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_MAIN();
