// A batch in a memory control group with a limit, as under Slurm, systemd or a container. The
// group's usage counts the page cache of every file written in it, workbooks saved by earlier
// batches and by the files before in this one; the kernel takes that cache back as memory is asked
// for. Each file must end as it ends alone: a farm that fits runs after any number of workbooks, and
// one too large for the group is refused in the batch as alone. The program runs as users run it,
// in a child process placed in a group of the test's own; where the machine does not let a test make
// one (most CI machines), the test is skipped and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/tests/batch_model_test_support.h"
#include "platform/os/testing/memory_group.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMB = uint64_t{1} << 20;
// The dairy farm over thirty years needs about 71 MiB for its results and their workbook, the
// rotation over thirty years about 173 MiB (it writes 170 MiB at its peak, beside the program's
// own): one fits the group, the other does not (it runs in a group of 200 MiB).
constexpr uint64_t kLimit = 160 * kMB;

std::string WithDates(std::string text, const std::string& start, const std::string& end) {
    const auto replace = [&](const std::string& tag, const std::string& value) {
        const std::string open = "<" + tag + ">", close = "</" + tag + ">";
        const auto at = text.find(open);
        const auto stop = text.find(close, at);
        EXPECT_NE(std::string::npos, stop) << tag;
        if (stop != std::string::npos) text.replace(at + open.size(), stop - at - open.size(), value);
    };
    replace("dt_Start", start);
    replace("dt_End", end);
    return text;
}

// Each file's status in the list the program printed, by file name.
std::map<std::string, std::string> Statuses(const fs::path& list) {
    std::map<std::string, std::string> statuses;
    for (const std::vector<std::string>& cells : testing::BatchListRows(list))
        statuses[fs::path(cells[1]).filename().string()] = cells[4];
    return statuses;
}

class MemoryGroupBatch : public ::testing::Test {
protected:
    // The program on `files` in a child process inside `group`, after `before` has run there; its
    // list and log go to `name`.list and `name`.log in the folder.
    os::testing::TLimitedRun Run(const os::testing::TMemoryGroup& group, const std::string& name,
                                 const std::vector<std::string>& options,
                                 const std::vector<std::string>& files,
                                 const std::function<void()>& before = {}) {
        std::vector<std::string> args = {ZELTO_BATCH_PROGRAM, "--locale", "C"};
        args.insert(args.end(), options.begin(), options.end());
        for (const std::string& f : files) args.push_back((dir / f).string());
        const std::string list = (dir / (name + ".list")).string(), log = (dir / (name + ".log")).string();
        return group.Run(
            [&](std::string& message) {
                if (before) before();
                ::setenv("ZELTO_SETTINGS_FILE", (dir / "settings.reg").c_str(), 1);
                ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
                const int listFd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (listFd < 0 || logFd < 0 || ::dup2(listFd, STDOUT_FILENO) < 0 ||
                    ::dup2(logFd, STDERR_FILENO) < 0) {
                    message = "cannot write the list or the log";
                    return 126;
                }
                return testing::ExecProgram(args, message);
            },
            900);
    }
    std::string Log(const std::string& name) const { return testing::ReadFileText(dir / (name + ".log")); }

    os::testing::TTempFolder folder{"memory-group-batch"};
    const fs::path dir = folder.Path();
};

TEST_F(MemoryGroupBatch, EachFileEndsInALimitedGroupAsItEndsAlone) {
    {
        const os::testing::TMemoryGroup probe(kLimit);
        if (!probe.Problem().empty()) GTEST_SKIP() << probe.Problem();
    }
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    const fs::path examples = fs::path(ZELTO_SOURCE_DIR) / "examples";
    const std::string farm =
        WithDates(testing::ReadFileText(examples / "dairy_farm.ztsx"), "01/01/1986", "31/12/2015");
    const std::string rotation = testing::ReadFileText(examples / "dairy_rotation.ztsx");
    const std::map<std::string, std::string> kinds = {
        {"farm", farm},
        {"rotation", rotation},
        {"long_rotation", WithDates(rotation, "01/01/1986", "31/12/2015")},
    };
    for (const auto& [name, text] : kinds) std::ofstream(dir / (name + ".ztsx")) << text;

    // Alone: each kind of file in a group of its own, nothing written in it before.
    std::map<std::string, std::string> alone;
    for (const auto& [name, text] : kinds) {
        const os::testing::TMemoryGroup group(kLimit);
        fs::create_directories(dir / "alone");
        const auto run = Run(group, "alone_" + name, {"-o", (dir / "alone").string()}, {name + ".ztsx"});
        EXPECT_EQ(0, run.Signal) << name << ": " << run.Message << "\n" << Log("alone_" + name);
        alone[name] = Statuses(dir / ("alone_" + name + ".list"))[name + ".ztsx"];
    }
    EXPECT_EQ("Done", alone["farm"]) << Log("alone_farm");
    EXPECT_EQ("Done", alone["rotation"]) << Log("alone_rotation");
    EXPECT_EQ("Simulation error", alone["long_rotation"]) << Log("alone_long_rotation");

    // The batch: copies of the farm around the two rotations, in a group whose earlier batches left
    // twice its limit of workbooks behind, the last three quarters of its limit of them read twice
    // since (which puts their cache on the kernel's active list, as the program's reading each
    // simulation file at load and again at run does), and whose own workbooks pile up on those.
    std::vector<std::string> batch;
    std::map<std::string, std::string> kindOf;
    const auto add = [&](const std::string& file, const std::string& kind) {
        if (file != kind + ".ztsx") fs::copy_file(dir / (kind + ".ztsx"), dir / file);
        batch.push_back(file);
        kindOf[file] = kind;
    };
    add("farm01.ztsx", "farm");
    add("long_rotation.ztsx", "long_rotation");
    add("farm02.ztsx", "farm");
    add("rotation.ztsx", "rotation");
    for (const char* f : {"farm03.ztsx", "farm04.ztsx", "farm05.ztsx", "farm06.ztsx"}) add(f, "farm");
    const os::testing::TMemoryGroup group(kLimit);
    const auto run = Run(group, "batch", {"-s"}, batch, [&] {
        const fs::path earlier = dir / "earlier";
        fs::create_directories(earlier);
        const std::vector<char> block(kMB, 'x');
        for (int f = 0; f < 32; ++f) {
            std::ofstream out(earlier / ("book" + std::to_string(f) + ".xlsx"), std::ios::binary);
            for (uint64_t mb = 0; mb < 2 * kLimit / kMB / 32; ++mb) out.write(block.data(), kMB);
        }
        std::vector<char> read(kMB);
        for (int pass = 0; pass < 2; ++pass)
            for (int f = 20; f < 32; ++f) {
                std::ifstream in(earlier / ("book" + std::to_string(f) + ".xlsx"), std::ios::binary);
                while (in.read(read.data(), static_cast<std::streamsize>(read.size()))) {
                }
            }
    });
    EXPECT_EQ(0, run.Signal) << run.Message << "\n" << Log("batch");
    const std::map<std::string, std::string> inBatch = Statuses(dir / "batch.list");
    ASSERT_EQ(batch.size(), inBatch.size()) << Log("batch");
    for (const std::string& file : batch) EXPECT_EQ(alone[kindOf[file]], inBatch.at(file)) << file;
    if (HasFailure()) ADD_FAILURE() << "the batch's log:\n" << Log("batch");
}

}  // namespace
}  // namespace app
