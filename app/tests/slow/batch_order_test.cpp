// A file's results depend on that file alone. Each file is read into a simulation made fresh with
// the model's defaults, so a file gives the workbook it gives when it runs alone in a process of
// its own, whatever ran before it in a batch: another example, a file that failed to load part way
// through its reading, a file the model refused. A researcher must be able to reproduce a number
// from its simulation file alone, and a batch split over processes or machines must give the
// batch's workbooks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "app/tests/batch_model_test_support.h"
#include "app/tests/slow/child_jobs_test_support.h"
#include "model/output_vars.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::BookDifferences;
using testing::ReadBook;
using testing::TBatchRunner;
using testing::TBookCells;

const fs::path kExamples = fs::path(ZELTO_SOURCE_DIR) / "examples";
const fs::path kFarms = fs::path(ZELTO_SOURCE_DIR) / "app/tests/data/farms";
const fs::path kClimateDir = testdata::ClimateDir();
const std::vector<std::string> kExampleNames = {"dairy_farm.ztsx",        "dairy_rotation.ztsx",
                                                "sheep_set_stocked.ztsx", "cutting_trial.ztsx",
                                                "wheat_crop.ztsx",        "old_build_rotation.ztsx"};

using testing::ReadFileText;

// The file with its run cut to the year from its start date, so that every pair of the in-process
// test runs in minutes.
std::string OneYear(std::string text) {
    std::smatch m;
    const std::regex start("<dt_Start>(\\d+)/(\\d+)/(\\d+)</dt_Start>");
    if (!std::regex_search(text, m, start)) return text;
    const rtl::TDateTime end = rtl::EncodeDate(std::stoi(m[3]) + 1, std::stoi(m[2]), std::stoi(m[1])) - 1;
    const rtl::DateParts e = rtl::DecodeDate(end);
    const std::string endText =
        std::to_string(e.day) + "/" + std::to_string(e.month) + "/" + std::to_string(e.year);
    return std::regex_replace(text, std::regex("<dt_End>[^<]*</dt_End>"), "<dt_End>" + endText + "</dt_End>");
}

// Runs `jobs` on as many threads as the machine has processors, each job once.
void RunAll(const std::vector<std::function<void()>>& jobs) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();) jobs[i]();
        });
    for (std::thread& t : threads) t.join();
}

class BatchOrder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            ASSERT_TRUE(fs::is_regular_file(kClimateDir / climate)) << kClimateDir / climate;
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::create_symlink(kClimateDir / climate, dir / climate);
        fs::create_directories(dir / "user");
    }
    // A copy of the file in the run folder, beside its climate.
    fs::path Copy(const fs::path& file, bool oneYear, const std::string& as = "") {
        const fs::path to = dir / (as.empty() ? file.filename().string() : as);
        const std::string text = ReadFileText(file);
        std::ofstream(to, std::ios::binary) << (oneYear ? OneYear(text) : text);
        return to;
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // The program on `files`, in a process of its own, writing to `out`; its exit status, its
    // output kept in out/log.txt. Settings and user folder are the test's own.
    int RunProgram(const fs::path& out, const std::vector<fs::path>& files) {
        fs::create_directories(out);
        std::vector<std::string> args = {ZELTO_BATCH_PROGRAM, "--locale", "C", "--output-folder",
                                         out.string()};
        for (const fs::path& f : files) args.push_back(f.string());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"ZELTO_SETTINGS_FILE=" + (dir / "settings.reg").string(),
                                        "XDG_DATA_HOME=" + (dir / "user").string(), "LC_ALL=C",
                                        "HOME=" + dir.string()};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            if (v.rfind("ZELTO_SETTINGS_FILE=", 0) != 0 && v.rfind("XDG_DATA_HOME=", 0) != 0 &&
                v.rfind("LC_ALL=", 0) != 0 && v.rfind("HOME=", 0) != 0)
                env.push_back(v);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (out / "log.txt").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int raw = 0;
        if (::waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
        return WEXITSTATUS(raw);
    }

    // The workbook each of `files` writes alone, each run in a process of its own, side by side.
    std::map<std::string, TBookCells> Alone(const std::vector<fs::path>& files) {
        std::vector<std::function<void()>> jobs;
        for (const fs::path& f : files)
            jobs.push_back([this, f] {
                const int rc = RunProgram(dir / "alone" / f.stem(), {f});
                if (rc != 0)
                    ADD_FAILURE() << f << " alone ended " << rc << ": " << Log(dir / "alone" / f.stem());
            });
        RunAll(jobs);
        std::map<std::string, TBookCells> books;
        for (const fs::path& f : files) {
            books[f.stem().string()] = ReadBook(dir / "alone" / f.stem() / (f.stem().string() + ".xlsx"));
            EXPECT_FALSE(books[f.stem().string()].empty()) << f;
        }
        return books;
    }
    static std::string Log(const fs::path& out) { return ReadFileText(out / "log.txt"); }

    os::testing::TTempFolder folder{"zelto_order"};
    const fs::path dir = folder.Path();
};

// Every bundled example gives the workbook it gives alone in each two-file batch of the examples,
// in both orders, and in one batch of them all (a batch and its files split over processes give
// the same workbooks).
TEST_F(BatchOrder, EveryExampleGivesItsOwnWorkbookWhateverRunsBeforeOrAfterIt) {
    std::vector<fs::path> files;
    for (const std::string& name : kExampleNames) files.push_back(Copy(kExamples / name, false));
    const std::map<std::string, TBookCells> alone = Alone(files);

    std::vector<std::pair<fs::path, std::vector<fs::path>>> batches;
    for (const fs::path& a : files)
        for (const fs::path& b : files)
            if (a != b)
                batches.push_back({dir / "pairs" / (a.stem().string() + "+" + b.stem().string()), {a, b}});
    batches.push_back({dir / "all", files});
    std::vector<std::function<void()>> jobs;
    for (const auto& [out, batch] : batches)
        jobs.push_back(
            [this, out = out, batch = batch] { EXPECT_EQ(0, RunProgram(out, batch)) << Log(out); });
    RunAll(jobs);

    for (const auto& [out, batch] : batches)
        for (const fs::path& f : batch) {
            SCOPED_TRACE(f.stem().string() + " in " + out.filename().string());
            EXPECT_EQ("", BookDifferences(alone.at(f.stem().string()),
                                          ReadBook(out / (f.stem().string() + ".xlsx"))));
        }
}

// A file that failed part way through its reading, or that the model refused, leaves nothing of
// itself to the file after it: each example after such a file gives its own workbook.
TEST_F(BatchOrder, AFileAfterOneThatFailedGivesItsOwnWorkbook) {
    struct Failing {
        std::string name;    // what goes wrong
        std::string status;  // the failing file's status in the list
        std::function<std::string(std::string)> spoil;
    };
    const auto replace = [](const std::string& pattern, const std::string& by) {
        return [pattern, by](std::string text) { return std::regex_replace(text, std::regex(pattern), by); };
    };
    const std::vector<Failing> failing = {
        // The simulation section is read before the climate is looked for.
        {"climate_missing", "File error: 5",
         replace("<SILO_ClimateFileName>[^<]*<", "<SILO_ClimateFileName>missing.silo.txt<")},
        // ... and before the edition is refused.
        {"pasture_only", "File error: 99", replace("Program=\"[^\"]*\"", "Program=\"KRT Pasture\"")},
        // The animal set is read after the climate and every paddock.
        {"bad_value", "File error: 4", replace("<AnimalType>[^<]*<", "<AnimalType>x<")},
        // Read whole, then refused: the paddocks' areas are checked last.
        {"no_area", "File error: 4",
         [](std::string text) {
             const std::size_t at = text.rfind("<area>");
             return text.replace(at, text.find("</area>", at) - at, "<area>0");
         }},
        // Read whole, then refused when run.
        {"ends_before_start", "Simulation error", replace("<dt_End>[^<]*<", "<dt_End>01/01/1900<")},
    };
    std::vector<fs::path> files;
    for (const std::string& name : kExampleNames) files.push_back(Copy(kExamples / name, false));
    const std::map<std::string, TBookCells> alone = Alone(files);

    // Each way of failing, made from two examples unlike each other (a dairy rotation at Ruakura, a
    // wheat crop at Dalby), before every example.
    std::vector<std::tuple<fs::path, fs::path, std::string>> batches;  // out, the example, status
    std::vector<std::function<void()>> jobs;
    for (const Failing& f : failing)
        for (const char* source : {"dairy_rotation.ztsx", "wheat_crop.ztsx"}) {
            const std::string badName = f.name + "_" + fs::path(source).stem().string() + ".ztsx";
            const std::string good = ReadFileText(kExamples / source);
            const std::string bad = f.spoil(good);
            ASSERT_NE(good, bad) << badName;
            const fs::path badFile = Write(badName, bad);
            for (const fs::path& example : files) {
                if (example.filename() == source) continue;
                const fs::path out =
                    dir / "after" / (fs::path(badName).stem().string() + "+" + example.stem().string());
                batches.emplace_back(out, example, f.status);
                jobs.push_back([this, out, badFile, example] { RunProgram(out, {badFile, example}); });
            }
        }
    RunAll(jobs);

    for (const auto& [out, example, status] : batches) {
        SCOPED_TRACE(example.stem().string() + " in " + out.filename().string());
        const std::string log = Log(out);
        // The list on standard output: number, file, workbook, model, status.
        EXPECT_NE(std::string::npos, log.find("\t" + status + "\n")) << log;
        EXPECT_EQ("", BookDifferences(alone.at(example.stem().string()),
                                      ReadBook(out / (example.stem().string() + ".xlsx"))));
    }
}

// In one process through the batch's model side, as the window holds it: every pair of farms among
// the test farms (set stocking of beef, a sheep breeding rotation, cattle trading, a farm without an
// animal set of its own) and the examples, one of each pair a test farm; B run after A gives the
// workbook B gives in a model that read nothing before it. Each farm alone, and each pair, runs in
// a process of its own, side by side with the others (RunInChildren).
TEST_F(BatchOrder, EveryFarmGivesTheSameWorkbookInOneProcessWhateverRanBeforeIt) {
    std::vector<fs::path> farms, examples;
    for (const std::string& name : kExampleNames) examples.push_back(Copy(kExamples / name, true));
    for (const char* name : {"beef_set_stocked.ztsx", "sheep_breeding_rotation.ztsx",
                             "cattle_trading_set_stocked.ztsx", "set_stocked_previous_animal_set.ztsx"})
        farms.push_back(Copy(kFarms / name, true));
    std::vector<fs::path> files = farms;
    files.insert(files.end(), examples.begin(), examples.end());

    // One model side reads, runs and exports `runs` in turn, each to its workbook in `out` (1.xlsx
    // and on); "" when every one ran and was saved, else why not.
    const auto inTurn = [this](const std::vector<fs::path>& runs, const fs::path& out) -> std::string {
        fs::create_directories(out);
        TBatchRunner runner(dir / "user");
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string name = runs[i].filename().string();
            if (runner.Load(runs[i]) != TLoadCode::Loaded) return name + " did not load";
            const TRunOutcome outcome = runner.Run();
            if (outcome.kind != TRunOutcome::Completed)
                return name + " did not run to its end: " + outcome.message + outcome.reason;
            if (!runner.Model().ExportResults(runs[i].string(),
                                              TExportChoices{true, true, true, true, true, 1}, outcome))
                return name + " was not exported";
            runner.Model().SaveWorkbook((out / (std::to_string(i + 1) + ".xlsx")).string());
        }
        return "";
    };
    const auto alone = [this](const fs::path& f) { return dir / "alone" / f.stem() / "1.xlsx"; };
    std::vector<std::function<std::string()>> jobs;
    for (const fs::path& f : files)
        jobs.push_back([&inTurn, this, f] { return inTurn({f}, dir / "alone" / f.stem()); });
    std::vector<std::string> answers = testing::RunInChildren(jobs, dir / "answers_alone");
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ("", answers[i]) << files[i] << " alone";
        ASSERT_FALSE(ReadBook(alone(files[i])).empty()) << files[i];
    }

    const auto isFarm = [&](const fs::path& f) {
        return std::find(farms.begin(), farms.end(), f) != farms.end();
    };
    std::vector<std::pair<fs::path, fs::path>> pairs;
    for (const fs::path& a : files)
        for (const fs::path& b : files)
            if (isFarm(a) || isFarm(b)) pairs.emplace_back(a, b);
    jobs.clear();
    for (const auto& [a, b] : pairs)
        jobs.push_back([&inTurn, &alone, this, a = a, b = b]() -> std::string {
            const fs::path out = dir / "pairs" / (a.stem().string() + "+" + b.stem().string());
            const std::string ran = inTurn({a, b}, out);
            if (!ran.empty()) return ran;
            return BookDifferences(ReadBook(alone(b)), ReadBook(out / "2.xlsx"));
        });
    answers = testing::RunInChildren(jobs, dir / "answers_pairs");
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ("", answers[i]) << pairs[i].first.filename().string() << " then "
                                  << pairs[i].second.filename().string();
}

// The cutting trial has no animals: run after a set-stocked beef farm its paddock eats nothing.
TEST_F(BatchOrder, CuttingTrialAfterTheBeefFarmRecordsNoIntake) {
    const fs::path beef = Copy(kFarms / "beef_set_stocked.ztsx", false);
    const fs::path trial = Copy(kExamples / "cutting_trial.ztsx", false);
    TBatchRunner runner(dir / "user");
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(beef));
    ASSERT_EQ(TRunOutcome::Completed, runner.Run().kind);
    // The store is the model side's one store for every file, whichever simulation it last held.
    const model::TStorage& store = runner.Model().Storage();
    EXPECT_GT(store.St_pdk[model::poIntake]->Getx(1, 0, 1990, 365), 0.0f);  // the cattle ate to the end

    ASSERT_EQ(TLoadCode::Loaded, runner.Load(trial));
    ASSERT_EQ(TRunOutcome::Completed, runner.Run().kind);
    for (int year = 1990; year <= 1992; ++year) {
        double intake = 0;
        for (int d = 1; d <= 365; ++d) intake += store.St_pdk[model::poIntake]->Getx(1, 0, year, d);
        EXPECT_EQ(0.0, intake) << year;
    }
}

}  // namespace
}  // namespace app
