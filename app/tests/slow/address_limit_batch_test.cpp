// The program under an address-space limit (ulimit -v), as clusters set it. Memory that runs out
// is told as such, with the limit, and never as a bad file, an abort or a core dump, whatever the
// limit. And a file ends under a limit as it ends alone: what one file of a batch left mapped (its
// threads' stacks and allocator arenas, its export's blocks) is not counted against the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/batch_session_model.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/slow/child_jobs_test_support.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMB = uint64_t{1} << 20;
constexpr const char* kNeedsMore =
    "needs more memory than the limit allows (address-space limit, ulimit -v, of ";

struct TLimitedBatch {
    os::testing::TLimitedRun run;
    std::vector<std::string> statuses;  // each file's, in list order
    std::string log;
};

class AddressLimitBatch : public ::testing::Test {
protected:
    AddressLimitBatch() {
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::copy_file(testdata::ClimateFile(climate), dir / climate);
        fs::create_directories(dir / "out");
    }

    // Copies of an example, named name_1.ztsx and on.
    std::vector<std::string> Copies(const std::string& example, int count) {
        std::vector<std::string> files;
        for (int i = 1; i <= count; ++i) {
            const fs::path file =
                dir / (fs::path(example).stem().string() + "_" + std::to_string(i) + ".ztsx");
            fs::copy_file(fs::path(ZELTO_SOURCE_DIR) / "examples" / example, file,
                          fs::copy_options::overwrite_existing);
            files.push_back(file.string());
        }
        return files;
    }

    // The program on `files` in a child process whose address space is capped at `limit` bytes;
    // its list and log are `name`.list and `name`.log, its workbooks go to out/`name`.
    TLimitedBatch Run(uint64_t limit, const std::vector<std::string>& files,
                      const std::string& name = "batch") {
        std::vector<std::string> args = {ZELTO_BATCH_PROGRAM, "--locale", "C", "-o",
                                         (dir / "out" / name).string()};
        args.insert(args.end(), files.begin(), files.end());
        fs::create_directories(dir / "out" / name);
        const std::string list = (dir / (name + ".list")).string(), log = (dir / (name + ".log")).string();
        TLimitedBatch batch;
        batch.run = os::testing::RunInChild(
            [&](std::string& message) {
                const rlimit core{0, 0};
                ::setrlimit(RLIMIT_CORE, &core);
                ::setenv("ZELTO_SETTINGS_FILE", (dir / "settings.reg").c_str(), 1);
                ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
                ::unsetenv("DISPLAY");
                ::unsetenv("WAYLAND_DISPLAY");
                ::unsetenv("QT_QPA_PLATFORM");
                const int listFd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (listFd < 0 || logFd < 0 || ::dup2(listFd, STDOUT_FILENO) < 0 ||
                    ::dup2(logFd, STDERR_FILENO) < 0) {
                    message = "cannot write the list or the log";
                    return false;
                }
                const rlimit cap{limit, limit};
                return ::setrlimit(RLIMIT_AS, &cap) == 0;
            },
            [&](std::string& message) { return testing::ExecProgram(args, message); }, 600);
        for (const std::vector<std::string>& cells : testing::BatchListRows(list))
            batch.statuses.push_back(cells[4]);
        batch.log = testing::ReadFileText(log);
        return batch;
    }

    static bool AllDone(const TLimitedBatch& batch, std::size_t files) {
        if (batch.statuses.size() != files) return false;
        for (const std::string& s : batch.statuses)
            if (s != "Done") return false;
        return true;
    }

    // The least limit, in whole MiB, at which the example runs "Done" alone; 0 when it is not done
    // under 2048 MiB.
    uint64_t LeastLoneLimit(const std::string& example) {
        const std::vector<std::string> file = Copies(example, 1);
        const std::string name = fs::path(example).stem().string() + "_alone";
        uint64_t fails = 32, runs = 2048;
        if (!AllDone(Run(runs * kMB, file, name), 1)) return 0;
        while (runs - fails > 1) {
            const uint64_t mid = (fails + runs) / 2;
            (AllDone(Run(mid * kMB, file, name), 1) ? runs : fails) = mid;
        }
        return runs;
    }

    os::testing::TTempFolder folder{"address-limit-batch"};
    const fs::path dir = folder.Path();
};

// The system's loader, mapping the libraries (or, a little higher, allocating as it links them:
// "out of memory" and no more, or the first thread's thread-local storage), before any of the
// program's code runs.
bool LoaderRefused(const std::string& text) {
    return text.find("error while loading shared libraries") != std::string::npos ||
           text == "out of memory\n" ||
           text.find("cannot allocate TLS data structures for initial thread") != std::string::npos;
}

// From a limit too small for the program to start to one the batch fits: never a signal (an abort
// and its core dump), never a file error or a bare "std::bad_alloc". Too small for the system's
// loader to map the program's libraries: the loader says so itself, with status 127. Large enough
// for the program to start, even with no room for its model: the list is printed whole, and each
// file not done says the memory it lacked, the address space where the limit refused its run.
TEST_F(AddressLimitBatch, MemoryThatRunsOutIsToldWithTheLimitAtEveryLimit) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const std::vector<std::string> files = Copies("dairy_farm.ztsx", 2);
    bool loaderRefused = false, fileRefused = false, addressRefused = false, done = false;
    for (uint64_t mb = 40; mb <= 400 && !done; mb += 5) {
        SCOPED_TRACE(std::to_string(mb) + " MiB");
        const TLimitedBatch batch = Run(mb * kMB, files);
        EXPECT_EQ(0, batch.run.Signal) << batch.run.Message << "\n" << batch.log;
        EXPECT_EQ(std::string::npos, batch.log.find("std::bad_alloc")) << batch.log;
        EXPECT_EQ(std::string::npos, batch.log.find("File error")) << batch.log;
        if (LoaderRefused(batch.log)) {
            EXPECT_EQ(127, batch.run.Code) << batch.log;
            loaderRefused = true;
            continue;
        }
        const std::string limitText = kNeedsMore + std::to_string(mb) + " MiB)";
        ASSERT_EQ(files.size(), batch.statuses.size()) << batch.log;
        done = AllDone(batch, files.size());
        EXPECT_EQ(done ? 0 : 1, batch.run.Code) << batch.log;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (batch.statuses[i] == "Done") continue;
            EXPECT_EQ("Simulation error", batch.statuses[i]) << batch.log;
            const std::string file = "File " + std::to_string(i + 1) + " (" + files[i] + "): ";
            const bool told = batch.log.find(file + limitText) != std::string::npos ||
                              batch.log.find(file + "the run from ") != std::string::npos;
            EXPECT_TRUE(told) << file << "\n" << batch.log;
            fileRefused = fileRefused || batch.log.find(file + limitText) != std::string::npos;
            // Refused before its first day, by the address-space limit: the need told is address
            // space, and the window's summary of what files lacked finds it as it finds memory.
            const std::size_t run = batch.log.find(file + "the run from ");
            if (run == std::string::npos) continue;
            const std::string note = batch.log.substr(run, batch.log.find('\n', run) - run);
            EXPECT_NE(std::string::npos,
                      note.find(" MiB of address space for its results and their workbook, "))
                << note;
            EXPECT_EQ(0u, MemoryShortfall(note).find("needs about ")) << note;
            addressRefused = true;
        }
    }
    EXPECT_TRUE(loaderRefused) << "no limit was too small for the loader";
    EXPECT_TRUE(fileRefused) << "no file ran out of memory after the program started";
    EXPECT_TRUE(addressRefused) << "no file was refused before its first day";
    EXPECT_TRUE(done) << "the batch was not done under 400 MiB";
}

// Eight copies of a farm, each done alone under the least limit it needs: done in a batch too.
TEST_F(AddressLimitBatch, EightCopiesAreDoneAtTheLeastLimitOneIsDoneAlone) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    const uint64_t least = LeastLoneLimit("dairy_farm.ztsx");
    ASSERT_GT(least, 0u) << "not done alone under 2048 MiB";
    const std::vector<std::string> files = Copies("dairy_farm.ztsx", 8);
    const TLimitedBatch batch = Run(least * kMB, files);
    EXPECT_EQ(0, batch.run.Signal) << batch.run.Message;
    EXPECT_TRUE(AllDone(batch, files.size())) << "under " << least << " MiB:\n" << batch.log;
}

// Each bundled example: 24 copies under the least limit at which it is done alone are all done. The
// examples are searched and run side by side, each in a process of its own (RunInChildren).
TEST_F(AddressLimitBatch, TwentyFourCopiesOfEachExampleAreDoneAtItsLeastLoneLimit) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    std::vector<std::string> examples;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELTO_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".ztsx") examples.push_back(entry.path().filename().string());
    std::sort(examples.begin(), examples.end());
    ASSERT_GE(examples.size(), 2u);
    std::vector<std::function<std::string()>> jobs;
    for (const std::string& example : examples)
        jobs.push_back([this, example]() -> std::string {
            const uint64_t least = LeastLoneLimit(example);
            if (least == 0) return "not done alone under 2048 MiB";
            const std::vector<std::string> files = Copies(example, 24);
            const std::string name = fs::path(example).stem().string() + "_copies";
            const TLimitedBatch batch = Run(least * kMB, files, name);
            if (batch.run.Signal != 0 || !AllDone(batch, files.size()))
                return "under " + std::to_string(least) + " MiB: " + batch.run.Message + "\n" + batch.log;
            std::printf("%s: 24 copies under its least lone limit, %llu MiB\n", example.c_str(),
                        static_cast<unsigned long long>(least));
            return "";
        });
    const std::vector<std::string> answers = testing::RunInChildren(jobs, dir / "answers");
    for (std::size_t i = 0; i < examples.size(); ++i) EXPECT_EQ("", answers[i]) << examples[i];
}

}  // namespace
}  // namespace app
