// What the program asks before a run is what the run uses: a small farm, run as users run it, is
// measured without a limit (the peak of its control group's memory; the most address space it
// mapped), then run under a limit just above that measure, of each kind: a memory control
// group (as Slurm's --mem makes one) and an address-space limit (ulimit -v). It ends "Done" under
// both. Where the machine lets a test make no control group, or trace its child, that part is
// skipped and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/batch_model_test_support.h"
#include "platform/os/testing/memory_group.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMB = uint64_t{1} << 20;

class MemoryAskedBatch : public ::testing::Test {
protected:
    MemoryAskedBatch() {
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
        fs::copy_file(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx", dir / "farm.ztsx");
        fs::create_directories(dir / "out");
    }

    // In a child about to become the program: its environment, list and log; false (with why)
    // when they cannot be set.
    bool Prepare(std::string& message) const {
        ::setenv("ZELTO_SETTINGS_FILE", (dir / "settings.reg").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        const int listFd = ::open((dir / "batch.list").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int logFd = ::open((dir / "batch.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (listFd < 0 || logFd < 0 || ::dup2(listFd, STDOUT_FILENO) < 0 ||
            ::dup2(logFd, STDERR_FILENO) < 0) {
            message = "cannot write the list or the log";
            return false;
        }
        return true;
    }
    // Becomes the program on the farm; returns only when it cannot start.
    int Exec(std::string& message) const {
        return testing::ExecProgram({ZELTO_BATCH_PROGRAM, "--locale", "C", "-o", (dir / "out").string(),
                                     (dir / "farm.ztsx").string()},
                                    message);
    }
    // The farm's status in the list the program printed, "" when there is none.
    std::string Status() const {
        const auto rows = testing::BatchListRows(dir / "batch.list");
        return rows.size() == 1 ? rows[0][4] : std::string();
    }
    std::string Log() const { return testing::ReadFileText(dir / "batch.log"); }

    os::testing::TTempFolder folder{"memory-asked-batch"};
    const fs::path dir = folder.Path();
};

// The most address space the program had mapped (VmPeak), read as it ends: the child is traced
// from its start and stopped at its exit, when its figures are still there to read. "" in `why`
// when measured; otherwise why it could not be.
uint64_t PeakMapped(const std::function<bool(std::string&)>& prepare,
                    const std::function<int(std::string&)>& exec, std::string& why) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::string message;
        if (!prepare(message) || ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
        ::raise(SIGSTOP);
        ::_exit(exec(message));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        why = "the child could not be traced (status " + std::to_string(status) + ")";
        return 0;
    }
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
        why = std::string("the child's exit cannot be traced: ") + std::strerror(errno);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return 0;
    }
    uint64_t peak = 0;
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int pass = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream figures("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(figures, line);)
                if (line.rfind("VmPeak:", 0) == 0) peak = std::stoull(line.substr(7)) * 1024;
        } else if (WSTOPSIG(status) != SIGTRAP) {
            pass = WSTOPSIG(status);  // the program's own signals go on to it
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
    }
    if (peak == 0) why = "the child's figures could not be read at its exit";
    return peak;
}

// Under an address-space limit the room asked is the farm's results and workbook, its threads'
// stacks, and what the program's own work maps beyond its start: 32 MiB counted whatever part of it
// is in use, so that a file fits among many as it fits alone (a lone farm maps 21 of them, a later
// file of a batch up to 28.5). That allowance's unused 11 MiB and the save's measure (12 MiB for
// its threads, which use 8 to 11) put the least limit 15 to 16 MiB above the farm's peak: 20 MiB
// above it, the farm is done. It asked 85 MiB more when the save's working room was counted at
// 12 MiB a thread.
TEST_F(MemoryAskedBatch, ASmallFarmIsDoneUnderAnAddressSpaceLimitJustAboveItsPeak) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    std::string why;
    const uint64_t peak =
        PeakMapped([&](std::string& m) { return Prepare(m); }, [&](std::string& m) { return Exec(m); }, why);
    if (peak == 0) GTEST_SKIP() << why;
    ASSERT_EQ("Done", Status()) << Log();
    const uint64_t limit = peak + 20 * kMB;
    const auto run = os::testing::RunInChild(
        [&](std::string& message) {
            if (!Prepare(message)) return false;
            const rlimit cap{limit, limit};
            return ::setrlimit(RLIMIT_AS, &cap) == 0;
        },
        [&](std::string& message) { return Exec(message); }, 300);
    EXPECT_EQ(0, run.Signal) << run.Message;
    EXPECT_EQ("Done", Status()) << "under " << (limit >> 20) << " MiB, its peak " << (peak >> 20) << " MiB:\n"
                                << Log();
}

// The group's memory counts what the program writes (and the page cache of what it reads and
// writes, which the kernel takes back as the group needs): the farm is done under a group 4 MiB
// above its group's peak. It asked 85 MiB more when the save's working room was counted at 12 MiB a
// thread.
TEST_F(MemoryAskedBatch, ASmallFarmIsDoneInAMemoryGroupJustAboveItsPeak) {
    uint64_t peak = 0;
    {
        const os::testing::TMemoryGroup measuring(uint64_t{1} << 30);
        if (!measuring.Problem().empty()) GTEST_SKIP() << measuring.Problem();
        const auto run =
            measuring.Run([&](std::string& message) { return Prepare(message) ? Exec(message) : 126; }, 300);
        ASSERT_EQ(0, run.Signal) << run.Message;
        ASSERT_EQ("Done", Status()) << Log();
        for (const char* file : {"memory.max_usage_in_bytes", "memory.peak"}) {
            std::ifstream in(measuring.Path() + "/" + file);
            if (in >> peak) break;
        }
        if (peak == 0) GTEST_SKIP() << "the group tells no peak (memory.max_usage_in_bytes, memory.peak)";
    }
    const uint64_t limit = peak + 4 * kMB;
    const os::testing::TMemoryGroup group(limit);
    ASSERT_EQ("", group.Problem());
    const auto run =
        group.Run([&](std::string& message) { return Prepare(message) ? Exec(message) : 126; }, 300);
    EXPECT_EQ(0, run.Signal) << run.Message;
    EXPECT_EQ("Done", Status()) << "in a group of " << (limit >> 20) << " MiB, its peak " << (peak >> 20)
                                << " MiB:\n"
                                << Log();
}

}  // namespace
}  // namespace app
