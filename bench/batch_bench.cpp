// A batch of several simulation files (the example farm over one, two and five years) loaded and
// run as the headless program does, and the four-paddock rotation over 30 years alone. Besides
// the wall time it reports how the time splits between reading (the file and its climate),
// simulating and exporting, and for the batch the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/options.h"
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

}  // namespace

BENCHMARK_MAIN();
