// A batch of several simulation files (the example farm over one, two and five years) loaded and
// run as the headless program does, and the four-paddock rotation over 30 years alone. Besides
// the wall time it reports how the time splits between reading (the file and its climate),
// simulating and exporting, and for the batch the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/options.h"
#include "platform/os/memory.h"
#include "platform/os/testing/memory_limit.h"
#include "testdata/testdata.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <class Fn>
auto Time(double& phase, Fn&& fn) {
    const auto t0 = Clock::now();
    auto r = fn();
    phase += std::chrono::duration<double>(Clock::now() - t0).count();
    return r;
}

// Adds the time spent in each call of the model side to its phase.
class TimedModel final : public app::IBatchModel {
public:
    explicit TimedModel(std::unique_ptr<app::IBatchModel> inner) : inner_(std::move(inner)) {}
    app::TLoadCode LoadSimFile(const std::string& f, std::string& m) override {
        return Time(read, [&] { return inner_->LoadSimFile(f, m); });
    }
    app::TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override {
        return Time(simulate, [&] { return inner_->RunSimulation(dayDone); });
    }
    bool ExportResults(const std::string& f, const app::TExportChoices& c,
                       const app::TRunOutcome& o) override {
        return Time(exporting, [&] { return inner_->ExportResults(f, c, o); });
    }
    void SaveWorkbook(const std::string& f, const std::atomic<bool>* cancel) override {
        Time(saving, [&] {
            inner_->SaveWorkbook(f, cancel);
            return 0;
        });
    }
    void DiscardWorkbook() override { inner_->DiscardWorkbook(); }

    double read = 0, simulate = 0, exporting = 0, saving = 0;  // exporting: filling the workbook

private:
    std::unique_ptr<app::IBatchModel> inner_;
};

class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_BatchOfSeveralFiles(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "zelto_batch_bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    const std::string example = ReadText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx");
    std::vector<std::string> files;
    for (const char* end : {"30/06/2006", "30/06/2007", "30/06/2010"}) {
        std::string text = example;
        text.replace(text.find("30/06/2010"), 10, end);
        const fs::path f = dir / (std::string("farm_") + end[6] + end[7] + end[8] + end[9] + ".ztsx");
        std::ofstream(f) << text;
        files.push_back(f.string());
    }

    app::TZTFrmOptions options(0, [](const std::string&) {});
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    double read = 0, simulate = 0, exporting = 0;
    bool allDone = true;
    for (auto _ : state) {
        app::TCliBatchView view(quiet);
        auto timed = std::make_unique<TimedModel>(
            std::make_unique<app::TBatchModel>(options, rtl::FormatSettings::Invariant()));
        TimedModel* t = timed.get();
        app::TBatchSession session(view, std::move(timed), (dir / "out").string());
        session.Setup();
        session.Choices = app::TExportChoices{true, true, true, true, true, 1};
        session.Load(files);
        session.Run();
        for (int i = 1; i <= session.FileCount(); ++i)
            allDone = allDone && session.Status(i) == app::kStatusDone;
        read += t->read;
        simulate += t->simulate;
        exporting += t->exporting + t->saving;
    }
    const double total = read + simulate + exporting;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["read_share"] = total > 0 ? read / total : 0;
    state.counters["simulate_share"] = total > 0 ? simulate / total : 0;
    state.counters["export_share"] = total > 0 ? exporting / total : 0;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["all_done"] = allDone ? 1 : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_BatchOfSeveralFiles)->Unit(benchmark::kSecond)->Iterations(1);

// The bundled four-paddock rotation over 30 years of Ruakura weather (1986-2015), every output
// chosen: what a researcher's largest file costs, by phase (seconds), with the workbook's size.
void BM_ThirtyYearRotation(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("zelto_batch_bench_30y_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    std::string text = ReadText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_rotation.ztsx");
    text.replace(text.find("<dt_Start>01/01/2010"), 20, "<dt_Start>01/01/1986");
    text.replace(text.find("<dt_End>31/12/2013"), 18, "<dt_End>31/12/2015");
    const fs::path file = dir / "rotation_30y.ztsx";
    std::ofstream(file) << text;

    app::TZTFrmOptions options(0, [](const std::string&) {});
    NullBuffer nothing;
    std::ostream quiet(&nothing);
    double read = 0, simulate = 0, exporting = 0, saving = 0;
    bool allDone = true;
    for (auto _ : state) {
        app::TCliBatchView view(quiet);
        auto timed = std::make_unique<TimedModel>(
            std::make_unique<app::TBatchModel>(options, rtl::FormatSettings::Invariant()));
        TimedModel* t = timed.get();
        app::TBatchSession session(view, std::move(timed), (dir / "out").string());
        session.Setup();
        session.Choices = app::TExportChoices{true, true, true, true, true, 1};
        session.Load({file.string()});
        session.Run();
        allDone = allDone && session.Status(1) == app::kStatusDone;
        read += t->read;
        simulate += t->simulate;
        exporting += t->exporting;
        saving += t->saving;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_s"] = read / n;
    state.counters["simulate_s"] = simulate / n;
    // The export: filling the workbook's sheets, then saving it.
    state.counters["fill_s"] = exporting / n;
    state.counters["save_s"] = saving / n;
    state.counters["export_s"] = (exporting + saving) / n;
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
        if (e.is_regular_file() && e.path().extension() == ".xlsx") bytes += e.file_size();
    state.counters["workbook_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["all_done"] = allDone ? 1 : 0;
    // BATCH_BENCH_KEEP=<folder> keeps the workbook there, to look into or profile its writing.
    if (const char* keep = std::getenv("BATCH_BENCH_KEEP"))
        for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
            if (e.path().extension() == ".xlsx")
                fs::copy_file(e.path(), fs::path(keep) / e.path().filename(),
                              fs::copy_options::overwrite_existing);
    fs::remove_all(dir);
}
BENCHMARK(BM_ThirtyYearRotation)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// What the program asks before a run (the memory it will use, and the address space it will map)
// against what the run then uses and maps, from the moment of asking to the workbook saved: each
// bundled example and the four-paddock rotation over 30 years, every sheet exported, each in a
// process of its own started as the program starts. The peer of the figure asked is the peak
// measured in the same run; an ask below its peak would let a run fail under a limit it was given.
struct MemoryCase {
    const char* file;     // in examples/
    const char* climate;  // in the tests' data
    bool thirtyYears;     // the rotation's dates widened to 1986-2015
};
const MemoryCase kMemoryCases[] = {
    {"dairy_farm.ztsx", "ruakura.silo.txt", false},
    {"dairy_rotation.ztsx", "ruakura.silo.txt", false},
    {"sheep_set_stocked.ztsx", "ruakura.silo.txt", false},
    {"cutting_trial.ztsx", "dalby.silo.txt", false},
    {"old_build_rotation.ztsx", "ruakura.silo.txt", false},
    {"wheat_crop.ztsx", "dalby.silo.txt", false},
    {"dairy_rotation.ztsx", "ruakura.silo.txt", true},
};

struct MemoryFigures {
    uint64_t askedUsed = 0, askedMapped = 0;  // what the program asks
    uint64_t usedPeak = 0, mappedPeak = 0;    // beyond what was in use and mapped as it asked
    int done = 0;
};

// In the child: the figures of one case.
MemoryFigures MeasureMemory(const fs::path& file) {
    MemoryFigures f;
    app::TZTFrmOptions options(0, [](const std::string&) {});
    app::TBatchModel model(options, rtl::FormatSettings::Invariant());
    const app::TExportChoices all{true, true, true, true, true, 1};
    model.PlanExport(all);
    std::string text;
    // A limit of the store's own refuses the run and leaves what it asked.
    model.Storage().SetMemoryLimit(1);
    if (model.LoadSimFile(file.string(), text) != app::TLoadCode::Loaded) return f;
    if (model.RunSimulation([] { return false; }).kind != app::TRunOutcome::Refused) return f;
    f.askedUsed = model.Storage().NeededBytes();
    f.askedMapped = model.Storage().NeededAddressBytes();
    model.Storage().SetMemoryLimit(0);
    if (model.LoadSimFile(file.string(), text) != app::TLoadCode::Loaded) return f;
    os::ReleaseFreeMemory();
    os::testing::TMappedPeakSampler mapped;
    // The peak resident set starts again from here (5: reset VmHWM).
    std::ofstream("/proc/self/clear_refs") << "5" << std::flush;
    const uint64_t used0 = os::testing::StatusBytes("VmRSS:"), mapped0 = os::testing::MappedBytes();
    const app::TRunOutcome outcome = model.RunSimulation([] { return false; });
    if (outcome.kind != app::TRunOutcome::Completed) return f;
    if (!model.ExportResults(file.string(), all, outcome)) return f;
    model.SaveWorkbook((file.parent_path() / "out" / "book.xlsx").string());
    f.usedPeak = os::testing::StatusBytes("VmHWM:") - used0;
    f.mappedPeak = mapped.Peak() - mapped0;
    f.done = 1;
    return f;
}

void BM_MemoryAskedAndUsed(benchmark::State& state) {
    const MemoryCase& c = kMemoryCases[state.range(0)];
    const fs::path dir = fs::temp_directory_path() / ("zelto_memory_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    fs::copy_file(testdata::ClimateFile(c.climate), dir / c.climate);
    std::string text = ReadText(fs::path(ZELTO_SOURCE_DIR) / "examples" / c.file);
    if (c.thirtyYears) {
        text.replace(text.find("<dt_Start>01/01/2010"), 20, "<dt_Start>01/01/1986");
        text.replace(text.find("<dt_End>31/12/2013"), 18, "<dt_End>31/12/2015");
    }
    const fs::path file = dir / c.file;
    std::ofstream(file) << text;
    state.SetLabel(std::string(c.file) + (c.thirtyYears ? " over 30 years" : ""));
    MemoryFigures f;
    for (auto _ : state) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // As the program starts its work.
            os::ShareAllocatorArena();
            os::NoteStartOfWork();
            const MemoryFigures mine = MeasureMemory(file);
            const ssize_t written = ::write(fds[1], &mine, sizeof mine);
            ::_exit(written == static_cast<ssize_t>(sizeof mine) ? 0 : 1);
        }
        ::close(fds[1]);
        if (::read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f = MemoryFigures{};
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    const auto mib = [](uint64_t bytes) { return static_cast<double>(bytes) / double(1 << 20); };
    state.counters["asked_used_MiB"] = mib(f.askedUsed);
    state.counters["used_peak_MiB"] = mib(f.usedPeak);
    state.counters["asked_mapped_MiB"] = mib(f.askedMapped);
    state.counters["mapped_peak_MiB"] = mib(f.mappedPeak);
    state.counters["done"] = f.done;
    fs::remove_all(dir);
}
BENCHMARK(BM_MemoryAskedAndUsed)
    ->DenseRange(0, static_cast<int>(std::size(kMemoryCases)) - 1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
