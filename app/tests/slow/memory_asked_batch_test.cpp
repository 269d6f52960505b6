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
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/tests/batch_model_test_support.h"
#include "platform/os/testing/bounded_child.h"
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
// stacks, and what the program's own work maps beyond its start: 22.5 MiB counted whatever part of
// it is in use, so that a file fits among many as it fits alone (a lone farm maps 20.7 of them, a
// later file of a batch up to 22). That allowance's unused 1.8 MiB and the save's measure (12 MiB
// for its threads, part of which it finds among the allocator's free blocks) put the least limit
// 4.6 to 5.2 MiB above the farm's peak; since the save writes its workbook in steps through a file
// of its own the peak is about 2 MiB lower for the same room asked: 8 MiB above it, the farm is
// done. It asked 85 MiB more when
// the save's working room was counted at 12 MiB a thread, and 9.5 MiB more when the allowance was
// 32 MiB.
TEST_F(MemoryAskedBatch, ASmallFarmIsDoneUnderAnAddressSpaceLimitJustAboveItsPeak) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    std::string why;
    const uint64_t peak =
        PeakMapped([&](std::string& m) { return Prepare(m); }, [&](std::string& m) { return Exec(m); }, why);
    if (peak == 0) GTEST_SKIP() << why;
    ASSERT_EQ("Done", Status()) << Log();
    const uint64_t limit = peak + 8 * kMB;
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

// The program on `farm` in a child process of its own inside `group`, started and left running: its
// list and log go to `name`.list and `name`.log in `dir`, its workbook to the folder `name`. Made
// ready before the fork, so that the child, one of several running at once, does no more than
// enter the group and become the program.
pid_t StartInGroup(const os::testing::TMemoryGroup& group, const fs::path& dir, const std::string& name,
                   const std::vector<std::string>& farms) {
    fs::create_directories(dir / name);
    std::vector<std::string> args = {ZELTO_BATCH_PROGRAM, "--locale", "C", "-o", (dir / name).string()};
    for (const std::string& farm : farms) args.push_back((dir / farm).string());
    const std::vector<std::string> env = {"ZELTO_SETTINGS_FILE=" + (dir / "settings.reg").string(),
                                          "XDG_DATA_HOME=" + (dir / "data").string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string procs = group.Path() + "/cgroup.procs";
    const std::string list = (dir / (name + ".list")).string(), log = (dir / (name + ".log")).string();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const std::string self = std::to_string(::getpid());
    const int join = ::open(procs.c_str(), O_WRONLY);
    const int listFd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (join < 0 || ::write(join, self.data(), self.size()) != static_cast<ssize_t>(self.size()) ||
        listFd < 0 || logFd < 0 || ::dup2(listFd, STDOUT_FILENO) < 0 || ::dup2(logFd, STDERR_FILENO) < 0)
        ::_exit(125);
    const rlimit core{0, 0}, cpu{600, 601};
    ::setrlimit(RLIMIT_CORE, &core);
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(126);
}

pid_t StartInGroup(const os::testing::TMemoryGroup& group, const fs::path& dir, const std::string& name,
                   const std::string& farm) {
    return StartInGroup(group, dir, name, std::vector<std::string>{farm});
}

// How a run in a group ended: killed (by the group's kernel, whose killer sends SIGKILL, or any
// signal), refused before its first day, done, or anything else.
struct TGroupRun {
    int signal = 0;
    std::string status;                 // the farm's in the list, "" when no list was printed
    std::vector<std::string> statuses;  // every file's, in the list's order
    std::string log;
};

TGroupRun EndOf(pid_t pid, const fs::path& dir, const std::string& name) {
    TGroupRun run;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    const auto rows = testing::BatchListRows(dir / (name + ".list"));
    for (const auto& row : rows) run.statuses.push_back(row[4]);
    if (rows.size() == 1) run.status = rows[0][4];
    run.log = testing::ReadFileText(dir / (name + ".log"));
    return run;
}

// The memory a run needs and the room its group had, as the refusal tells them, in MiB; false when
// the log tells no refusal.
bool RefusalFigures(const std::string& log, uint64_t& need, uint64_t& room) {
    std::smatch m;
    if (!std::regex_search(
            log, m,
            std::regex(
                "needs about (\\d+) MiB of memory for its results and their workbook, (\\d+) MiB available")))
        return false;
    need = std::stoull(m[1]);
    room = std::stoull(m[2]);
    return true;
}

// The 30-year four-paddock rotation, as `file` in `dir`.
void WriteLongRotation(const fs::path& dir, const std::string& file) {
    std::string rotation =
        testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_rotation.ztsx");
    rotation = std::regex_replace(rotation, std::regex("<dt_Start>[^<]*</dt_Start>"),
                                  "<dt_Start>01/01/1986</dt_Start>");
    rotation =
        std::regex_replace(rotation, std::regex("<dt_End>[^<]*</dt_End>"), "<dt_End>31/12/2015</dt_End>");
    std::ofstream(dir / file) << rotation;
}

// The least limit, in MiB, of a group the check lets `farm` (alone) through, and how that run
// ended. Where the refusal in a group of `smallMb` puts the edge: the need, and what the group held
// beside the room it gave; from a MiB or two below that, a MiB at a time, until the run is let
// through. Every run below is refused by name, none killed.
void FindLeastLimit(const fs::path& dir, const std::string& farm, uint64_t smallMb, uint64_t& least,
                    TGroupRun& first) {
    const auto runAt = [&](uint64_t limitMb, const std::string& name) {
        const os::testing::TMemoryGroup group(limitMb * kMB);
        EXPECT_EQ("", group.Problem());
        return EndOf(StartInGroup(group, dir, name, farm), dir, name);
    };
    const std::string stem = fs::path(farm).stem().string();
    const TGroupRun small = runAt(smallMb, stem + "_small");
    uint64_t need = 0, room = 0;
    ASSERT_TRUE(RefusalFigures(small.log, need, room)) << small.log;
    least = need + (smallMb - room) - 2;
    first = runAt(least, stem + "_edge_" + std::to_string(least));
    ASSERT_EQ(0, first.signal) << first.log;
    ASSERT_EQ("Simulation error", first.status)
        << "let through " << least << " MiB: not below the least limit\n"
        << first.log;
    uint64_t refusedNeed = 0, refusedRoom = 0;
    for (; RefusalFigures(first.log, refusedNeed, refusedRoom);
         first = runAt(least, stem + "_edge_" + std::to_string(least))) {
        ASSERT_EQ(0, first.signal) << first.log;
        ASSERT_EQ("Simulation error", first.status) << first.log;
        ASSERT_LT(least, need + smallMb) << "never let through";
        ++least;
    }
}

// A group's kernel ends a process with SIGKILL when what its processes write, the file cache it
// cannot yet take back and its own memory pass the limit, and the check lets a run into a group
// only with room for all three. At the least limit at which the check lets the 30-year four-paddock
// rotation through, its runs (all at once, each in a group of that limit, as a scheduler starts
// jobs side by side) end "Done", the limit just above what it writes at its peak; at a MiB below, it
// is refused by name before its first day. Once the group check kept no room beside what the run
// writes and the process already held, the least limit left the run 0.4 MiB beyond its own and the
// kernel's memory, and the kernel killed one run of every ten to fifteen, with no list printed.
// What the program holds at its check varies by some hundreds of kilobytes, run to run: eight runs
// side by side at the least limit at which the check lets all eight through are each "Done".
TEST_F(MemoryAskedBatch, AtTheLeastLimitALongFarmIsLetThroughInAGroupItIsDoneEveryTime) {
    if (os::testing::kSanitized) GTEST_SKIP() << "a sanitizer writes memory of its own beside the program's";
    {
        const os::testing::TMemoryGroup probe(uint64_t{1} << 30);
        if (!probe.Problem().empty()) GTEST_SKIP() << probe.Problem();
    }
    WriteLongRotation(dir, "rotation.ztsx");
    uint64_t least = 0;
    TGroupRun first;
    FindLeastLimit(dir, "rotation.ztsx", 100, least, first);
    if (HasFatalFailure()) return;
    EXPECT_EQ(0, first.signal) << "killed in a group of " << least << " MiB:\n" << first.log;
    EXPECT_EQ("Done", first.status) << "in a group of " << least << " MiB:\n" << first.log;

    // Eight more at that limit, side by side, each of them done. What the program holds at its
    // check varies by some hundreds of kilobytes from run to run, so where one run was let through
    // another may be refused by name: then the eight run again a MiB higher, up to 2 MiB, until
    // the check lets all eight through.
    for (uint64_t limit = least;; ++limit) {
        std::vector<std::pair<std::string, pid_t>> started;
        std::vector<std::unique_ptr<os::testing::TMemoryGroup>> groups;
        for (int k = 1; k <= 8; ++k) {
            groups.push_back(std::make_unique<os::testing::TMemoryGroup>(limit * kMB));
            ASSERT_EQ("", groups.back()->Problem());
            const std::string name = "again_" + std::to_string(limit) + "_" + std::to_string(k);
            started.emplace_back(name, StartInGroup(*groups.back(), dir, name, "rotation.ztsx"));
        }
        std::vector<std::string> statuses;
        int refused = 0;
        uint64_t refusedNeed = 0, refusedRoom = 0;
        for (const auto& [name, pid] : started) {
            const TGroupRun run = EndOf(pid, dir, name);
            SCOPED_TRACE(name + " in a group of " + std::to_string(limit) + " MiB");
            EXPECT_EQ(0, run.signal) << "killed:\n" << run.log;
            statuses.push_back(run.status);
            if (run.status == "Simulation error") {
                EXPECT_TRUE(RefusalFigures(run.log, refusedNeed, refusedRoom)) << run.log;
                ++refused;
            } else {
                EXPECT_EQ("Done", run.status) << run.log;
            }
        }
        std::cout << "in groups of " << limit << " MiB (" << limit - least
                  << " above the least): " << 8 - refused << " let through, " << refused << " refused\n";
        if (refused == 0) {
            EXPECT_EQ(std::vector<std::string>(8, "Done"), statuses) << "in groups of " << limit << " MiB";
            break;
        }
        ASSERT_LT(limit, least + 2) << refused << " of eight refused in groups of " << limit
                                    << " MiB, 2 MiB above the least limit a run was let through";
    }
}

// A batch of copies of one file, in one group 3 MiB above the least limit that file was let through alone:
// every copy is done. The workbooks saved before a copy are on the disk (the save waits for each
// step of it), and the pages of a clean file are room the check counts as such, so nothing of them
// counts against the next; when a save left its pages dirty in the cache, the kernel's records of
// them (about 2 MiB a workbook of the rotation) counted as used and every second copy was refused.
TEST_F(MemoryAskedBatch, CopiesOfAFileAreDoneInOneGroupAtTheLeastLimitOfOne) {
    if (os::testing::kSanitized) GTEST_SKIP() << "a sanitizer writes memory of its own beside the program's";
    {
        const os::testing::TMemoryGroup probe(uint64_t{1} << 30);
        if (!probe.Problem().empty()) GTEST_SKIP() << probe.Problem();
    }
    WriteLongRotation(dir, "rotation.ztsx");
    struct TCase {
        std::string farm;
        uint64_t smallMb;  // a group that refuses it
        int copies;
    };
    for (const TCase& c : {TCase{"rotation.ztsx", 100, 6}, TCase{"farm.ztsx", 30, 24}}) {
        SCOPED_TRACE(c.farm);
        uint64_t least = 0;
        TGroupRun alone;
        FindLeastLimit(dir, c.farm, c.smallMb, least, alone);
        if (HasFatalFailure()) return;
        ASSERT_EQ("Done", alone.status) << alone.log;
        std::vector<std::string> copies;
        const std::string stem = fs::path(c.farm).stem().string();
        for (int k = 1; k <= c.copies; ++k) {
            copies.push_back(stem + "_copy" + std::to_string(k) + ".ztsx");
            fs::copy_file(dir / c.farm, dir / copies.back(), fs::copy_options::overwrite_existing);
        }
        // What the program itself holds at its check varies by up to 2 MiB from file to file of a
        // batch (the allocator's layout), against the whole MiB the least limit is found to: the
        // copies get 3 MiB more than the least a lone run was let through at. A workbook's pages
        // left in the cache after its save, and the kernel's records of them, charged 2 MiB a
        // workbook to the group, and refused the copies from the third on.
        const uint64_t limit = least + 3;
        const os::testing::TMemoryGroup group(limit * kMB);
        ASSERT_EQ("", group.Problem());
        const std::string name = stem + "_copies";
        const TGroupRun batch = EndOf(StartInGroup(group, dir, name, copies), dir, name);
        EXPECT_EQ(0, batch.signal) << "killed in a group of " << limit << " MiB:\n" << batch.log;
        EXPECT_EQ(std::vector<std::string>(copies.size(), "Done"), batch.statuses)
            << "in a group of " << limit << " MiB:\n"
            << batch.log;
    }
}

}  // namespace
}  // namespace app
