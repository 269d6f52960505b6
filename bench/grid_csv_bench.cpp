// Saving and loading a 200,000 x 10 CSV grid against Python's csv module on the same file, in one
// run: the grid's SaveToCSV / LoadFromCSV, then Debian's Python reading the file with csv.reader
// into a list of rows and writing those rows back with csv.writer. Every step runs three times,
// each time in a fresh process (so no memory freed by an earlier step is reused), and is timed by
// the wall clock; its peak resident memory above what the process held before the step is
// measured (the kernel's peak reset through /proc/self/clear_refs just before it). The program
// prints the medians and the ratios, Python over ours.
//
//     cmake --build build --target grid_csv_bench && build/bench/grid_csv_bench [rows]
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCols = 10;
constexpr int kRuns = 3;

// A memory figure of /proc/self/status in bytes (VmHWM the peak resident set, VmRSS the current).
double StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) * 1024.0;
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString CellText(int r, int c) {
    switch (c) {
        case 0: return QString::number(r + 1);
        case 1:
            return QStringLiteral("2024-%1-%2")
                .arg(1 + r % 12, 2, 10, QChar(u'0'))
                .arg(1 + r % 28, 2, 10, QChar(u'0'));
        case 2: return QString::number((r % 1000) * 1.25 + 0.125, 'f', 3);
        case 3: return QStringLiteral("paddock%1").arg(r % 30);
        case 4: return QStringLiteral("Smith, John %1").arg(r % 17);  // the delimiter: quoted
        case 5: return r % 5 == 0 ? QStringLiteral("say \"hi\" %1").arg(r) : QStringLiteral("plain");
        case 6: return r % 100 == 0 ? QStringLiteral("line one\r\nline two") : QStringLiteral("one line");
        case 7: return QStringLiteral("café € %1").arg(r % 7);
        case 8: return r % 3 == 0 ? QString() : QStringLiteral("x");
        default: return QStringLiteral("a longer text of some forty characters %1").arg(r % 10);
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TFigures {
    double SaveSeconds = 0, LoadSeconds = 0, SavePeakMB = 0, LoadPeakMB = 0, HeldMB = 0;
};

// One step of ours in this process, which does nothing else: "save" builds the grid and saves it,
// "load" loads the file into a new grid. Prints the seconds and the peak above the memory held
// before the step.
int OurStep(const std::string& step, int rows, const fs::path& file) {
    grid::ZOzeVuzuroVize g(nullptr);
    g.SetColCount(kCols);
    if (step == "save") {
        g.SetRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kCols; ++c) g.SetCells(c, r, CellText(r, c));
    } else {
        g.SetColCount(1);
    }
    const double before = StatusBytes("VmRSS:");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    if (step == "save")
        g.SaveToCSV(QString::fromStdString(file.string()), true);
    else
        g.LoadFromCSV(QString::fromStdString(file.string()));
    const double seconds = Seconds(start);
    const double peak = (StatusBytes("VmHWM:") - before) / 1e6;
    const double held = (StatusBytes("VmRSS:") - before) / 1e6;
    if (step == "load" && (g.RowCount() != rows || g.ColCount() != kCols || g.Cells(6, 0) != CellText(0, 6) ||
                           g.Cells(4, rows - 1) != CellText(rows - 1, 4))) {
        std::fprintf(stderr, "the loaded grid differs from the saved one\n");
        return 1;
    }
    std::printf("%f %f %f\n", seconds, peak, held);
    return 0;
}

// Runs a command and reads the numbers it prints.
std::vector<double> RunFor(const std::string& command, int count) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<double> values(static_cast<std::size_t>(count));
    bool ok = pipe != nullptr;
    for (double& v : values) ok = ok && std::fscanf(pipe, "%lf", &v) == 1;
    if (pipe) ::pclose(pipe);
    if (!ok) {
        std::fprintf(stderr, "%s did not run\n", command.c_str());
        std::exit(1);
    }
    return values;
}

// Each step of ours in a fresh process, three times.
TFigures Ours(const std::string& self, int rows, const fs::path& file) {
    std::vector<double> saves, loads, savePeaks, loadPeaks, held;
    for (int run = 0; run < kRuns; ++run) {
        for (const char* step : {"save", "load"}) {
            const std::vector<double> v = RunFor(
                "'" + self + "' --step " + step + " " + std::to_string(rows) + " '" + file.string() + "'", 3);
            (std::string(step) == "save" ? saves : loads).push_back(v[0]);
            (std::string(step) == "save" ? savePeaks : loadPeaks).push_back(v[1]);
            if (std::string(step) == "load") held.push_back(v[2]);
        }
    }
    return {Median(saves), Median(loads), Median(savePeaks), Median(loadPeaks), Median(held)};
}

// Python's csv module on the same file, each run in a fresh process: read into a list of rows,
// then written back.
TFigures Python(const fs::path& file, const fs::path& folder) {
    const fs::path script = folder / "csv_peer.py";
    std::ofstream(script) << R"PY(
import csv, sys, time
def status(key):
    for line in open('/proc/self/status'):
        if line.startswith(key):
            return int(line.split()[1]) * 1024
def reset():
    open('/proc/self/clear_refs', 'w').write('5')
path, out = sys.argv[1], sys.argv[2]
before = status('VmRSS:'); reset()
start = time.perf_counter()
with open(path, newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
load = time.perf_counter() - start
load_peak = (status('VmHWM:') - before) / 1e6
held = (status('VmRSS:') - before) / 1e6
before = status('VmRSS:'); reset()
start = time.perf_counter()
with open(out, 'w', newline='', encoding='utf-8-sig') as f:
    csv.writer(f).writerows(rows)
save = time.perf_counter() - start
save_peak = (status('VmHWM:') - before) / 1e6
print(save, load, save_peak, load_peak, held)
)PY";
    std::vector<double> saves, loads, savePeaks, loadPeaks, held;
    for (int run = 0; run < kRuns; ++run) {
        const std::vector<double> v = RunFor("/usr/bin/python3 '" + script.string() + "' '" + file.string() +
                                                 "' '" + (folder / "python_out.csv").string() + "'",
                                             5);
        saves.push_back(v[0]);
        loads.push_back(v[1]);
        savePeaks.push_back(v[2]);
        loadPeaks.push_back(v[3]);
        held.push_back(v[4]);
    }
    return {Median(saves), Median(loads), Median(savePeaks), Median(loadPeaks), Median(held)};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--step") return OurStep(argv[2], std::atoi(argv[3]), argv[4]);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const fs::path folder = fs::temp_directory_path() / ("grid_csv_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "grid.csv";

    const TFigures ours = Ours(fs::canonical("/proc/self/exe").string(), rows, file);
    const double megabytes = static_cast<double>(fs::file_size(file)) / 1e6;
    const TFigures python = Python(file, folder);
    fs::remove_all(folder);

    std::printf("%d rows x %d columns, %.1f MB of UTF-8 CSV; wall clock, median of %d runs\n\n", rows, kCols,
                megabytes, kRuns);
    std::printf(
        "| step | ours | Python csv | Python / ours | our peak MB | Python peak MB | peak, Python / ours "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    std::printf("| save | %.2f s | %.2f s | %.2f | %.0f | %.0f | - |\n", ours.SaveSeconds, python.SaveSeconds,
                python.SaveSeconds / ours.SaveSeconds, ours.SavePeakMB, python.SavePeakMB);
    std::printf("| load | %.2f s | %.2f s | %.2f | %.0f | %.0f | %.2f |\n", ours.LoadSeconds,
                python.LoadSeconds, python.LoadSeconds / ours.LoadSeconds, ours.LoadPeakMB, python.LoadPeakMB,
                python.LoadPeakMB / ours.LoadPeakMB);
    std::printf("\nheld once loaded: the grid %.0f MB, Python's rows %.0f MB\n", ours.HeldMB, python.HeldMB);
    return 0;
}
