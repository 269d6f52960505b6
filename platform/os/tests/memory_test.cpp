#include "platform/os/memory.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/testing/memory_group.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"

namespace {

using os::CommittedBytes;
using os::ZeroPages;
using os::ZeroPagesBox;

// Four megabytes of numbers, as a day-indexed model table is.
using BigTable = std::array<float, 1 << 20>;

TEST(ZeroPages, ReadsAsZeroAndCommitsOnlyWhatIsWritten) {
    ZeroPages pages(10000);
    const std::size_t page = os::PageSize();
    EXPECT_EQ(pages.size() % page, 0u);
    EXPECT_GE(pages.size(), 10000u);
    EXPECT_EQ(CommittedBytes(pages.data(), pages.size()), 0u);

    ZeroPagesBox<BigTable> box;
    EXPECT_EQ(CommittedBytes(&*box, sizeof(BigTable)), 0u);
    (*box)[1000] = 2.5f;
    (*box)[900000] = -1.0f;
    EXPECT_EQ(CommittedBytes(&*box, sizeof(BigTable)), 2 * page);
    EXPECT_EQ((*box)[1000], 2.5f);
    EXPECT_EQ((*box)[999], 0.0f);
    EXPECT_EQ((*box)[900000], -1.0f);

    ZeroPagesBox<BigTable> copy(box);
    EXPECT_EQ((*copy)[1000], 2.5f);
    EXPECT_EQ((*copy)[900000], -1.0f);
    (*copy)[1000] = 7;
    EXPECT_EQ((*box)[1000], 2.5f);
}

// A range is measured by its own pages: the kernel keeps neighbouring mappings of the same kind as
// one (here one mapping holds them all), and what a neighbour holds is not the range's.
TEST(ZeroPages, CommittedBytesCountsTheRangesOwnPagesOnly) {
    const std::size_t page = os::PageSize();
    ZeroPages pages(4 * page, ZeroPages::Pages::Small);
    auto* bytes = static_cast<unsigned char*>(pages.data());
    bytes[3 * page + 10] = 1;
    EXPECT_EQ(CommittedBytes(bytes, 3 * page), 0u);
    EXPECT_EQ(CommittedBytes(bytes + 3 * page + 100, 1), page);
    EXPECT_EQ(CommittedBytes(bytes + 2 * page + 1, page), page);  // ends in the written page
    EXPECT_EQ(CommittedBytes(bytes, 4 * page), page);
    EXPECT_EQ(CommittedBytes(bytes, 0), 0u);
}

TEST(ZeroPages, MovesOwnershipAndReleases) {
    ZeroPages a(3 * os::PageSize(), ZeroPages::Pages::Small);
    void* block = a.data();
    static_cast<unsigned char*>(block)[0] = 1;
    ZeroPages b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), block);
    b = ZeroPages();
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(ZeroPages(0).data(), nullptr);
}

// A mapping shrunk keeps the pages holding its first bytes, with what they hold, and unmaps the
// rest: the process maps that much less. A size past its end changes nothing; none releases it.
TEST(ZeroPages, ShrinkGivesBackThePagesPastItsSize) {
    const std::size_t page = os::PageSize();
    ZeroPages pages(64 * page, ZeroPages::Pages::Small);
    auto* bytes = static_cast<unsigned char*>(pages.data());
    bytes[page + 5] = 9;
    bytes[40 * page] = 1;
    pages.Shrink(100 * page);
    EXPECT_EQ(pages.size(), 64 * page);
    const uint64_t mapped = os::testing::MappedBytes();
    pages.Shrink(page + 10);
    EXPECT_EQ(pages.size(), 2 * page);
    EXPECT_EQ(pages.data(), bytes);
    EXPECT_EQ(bytes[page + 5], 9);
    EXPECT_EQ(mapped - os::testing::MappedBytes(), 62 * page);
    EXPECT_EQ(CommittedBytes(bytes, 2 * page), page);
    pages.Shrink(0);
    EXPECT_EQ(pages.data(), nullptr);
    EXPECT_EQ(pages.size(), 0u);
}

// Blocks just below, at and above the threshold hold what is written into them; a block of its
// own mapping is released whole (neither its first nor its last page stays mapped).
TEST(WholePages, BlocksHoldTheirValuesAndLargeOnesAreUnmappedWhole) {
    for (std::size_t bytes :
         {std::size_t{64}, os::kWholePagesMin - 8, os::kWholePagesMin, os::kWholePagesMin * 3 + 12}) {
        std::vector<uint64_t, os::WholePagesAllocator<uint64_t>> values(bytes / sizeof(uint64_t));
        uint64_t* const first = values.data();
        ASSERT_NE(first, nullptr) << bytes;
        const std::size_t n = values.size();
        for (std::size_t i = 0; i < n; ++i) first[i] = i * 7;
        const uint64_t* const last = first + (n - 1);
        EXPECT_EQ(*last, (n - 1) * 7) << bytes;
        const bool ownMapping = values.size() * sizeof(uint64_t) >= os::kWholePagesMin;
        if (ownMapping) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % os::PageSize(), 0u) << bytes;
            EXPECT_GT(CommittedBytes(last, sizeof *last), 0u) << bytes;
        }
        std::vector<uint64_t, os::WholePagesAllocator<uint64_t>>().swap(values);
        if (ownMapping) {
            EXPECT_EQ(CommittedBytes(first, sizeof *first), 0u) << bytes;
            EXPECT_EQ(CommittedBytes(last, sizeof *last), 0u) << bytes;
        }
    }
}

TEST(ZeroPages, ProcessFiguresAreReadable) {
    EXPECT_GT(os::ResidentBytes(), 0u);
    EXPECT_GT(os::AvailableMemory(), 0u);
}

constexpr uint64_t kMB = uint64_t{1} << 20;

// A machine as the memory figures see it: /proc files and a cgroup tree in a folder of the test's
// own.
struct FakeMachine {
    const char* what;
    std::string cgroups;                      // the process's /proc/self/cgroup
    std::map<std::string, std::string> tree;  // files below the cgroup root
    uint64_t addressLimit;                    // ~0: none
    uint64_t expected;
};

constexpr uint64_t kNoLimit = ~uint64_t{0};
// Free memory of every fake machine (MemAvailable), and the address space its process maps.
constexpr uint64_t kFree = 8000 * kMB, kMapped = 600 * kMB;

std::string Bytes(uint64_t mb) {
    return std::to_string(mb * kMB) + "\n";
}

// A group's memory.stat (a few of its lines, as the kernel writes them), with the file cache on the
// reclaim lists in megabytes; v1 writes each line again for the hierarchy with "total_" before it.
std::string CgroupStat(uint64_t inactiveFileMB, uint64_t activeFileMB, const std::string& prefix = "") {
    return prefix + "cache " + std::to_string((inactiveFileMB + activeFileMB) * kMB) + "\n" + prefix +
           "inactive_anon " + std::to_string(40 * kMB) + "\n" + prefix + "inactive_file " +
           std::to_string(inactiveFileMB * kMB) + "\n" + prefix + "active_file " +
           std::to_string(activeFileMB * kMB) + "\n";
}

// A group in both hierarchies: 900 MB left under v1, the megabytes given under v2.
std::map<std::string, std::string> BothHierarchies(uint64_t v2MB) {
    return {{"job/memory.max", Bytes(v2MB)},
            {"job/memory.current", Bytes(0)},
            {"memory/job/memory.limit_in_bytes", Bytes(1000)},
            {"memory/job/memory.usage_in_bytes", Bytes(100)}};
}

// What a group with a limit of `limitMb` keeps back beside the memory a run writes: 4 MiB for the
// workbook's cache not yet on the disk and 1/128 of the limit for the kernel's own memory.
constexpr uint64_t Kept(uint64_t limitMb) {
    return 4 * kMB + limitMb * kMB / 128;
}

TEST(AvailableMemory, TheLowestOfEveryLimitThatAppliesWins) {
    const FakeMachine machines[] = {
        {"no limit", "0::/\n", {}, kNoLimit, kFree},
        {"cgroup v2: limit less usage",
         "0::/batch/job\n",
         {{"batch/job/memory.max", Bytes(2000)}, {"batch/job/memory.current", Bytes(500)}},
         kNoLimit,
         1500 * kMB - Kept(2000)},
        {"cgroup v2 without a limit",
         "0::/batch/job\n",
         {{"batch/job/memory.max", "max\n"}, {"batch/job/memory.current", Bytes(500)}},
         kNoLimit,
         kFree},
        {"cgroup v2: an enclosing group's limit is lower",
         "0::/batch/job\n",
         {{"batch/job/memory.max", "max\n"},
          {"batch/job/memory.current", Bytes(500)},
          {"batch/memory.max", Bytes(1000)},
          {"batch/memory.current", Bytes(700)}},
         kNoLimit,
         300 * kMB - Kept(1000)},
        {"cgroup v2: less room than the group keeps back",
         "0::/job\n",
         {{"job/memory.max", Bytes(256)}, {"job/memory.current", Bytes(253)}},
         kNoLimit,
         0},
        {"cgroup v2: usage past the limit",
         "0::/job\n",
         {{"job/memory.max", Bytes(100)}, {"job/memory.current", Bytes(120)}},
         kNoLimit,
         0},
        {"cgroup v1: limit_in_bytes less usage",
         "12:cpu,cpuacct:/job\n5:memory:/job\n1:name=systemd:/job\n",
         {{"memory/job/memory.limit_in_bytes", Bytes(1000)},
          {"memory/job/memory.usage_in_bytes", Bytes(100)}},
         kNoLimit,
         900 * kMB - Kept(1000)},
        {"cgroup v1 without a limit",
         "5:memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", "9223372036854771712\n"},
          {"memory/job/memory.usage_in_bytes", Bytes(100)}},
         kNoLimit,
         kFree},
        {"address-space limit less what is mapped", "0::/\n", {}, 2000 * kMB, 1400 * kMB},
        {"every source, v1 the lowest", "5:memory:/job\n0::/job\n", BothHierarchies(1500), 2000 * kMB,
         900 * kMB - Kept(1000)},
        {"every source, the address space the lowest", "5:memory:/job\n0::/job\n", BothHierarchies(1500),
         1400 * kMB, 800 * kMB},
        {"every source, cgroup v2 the lowest", "5:memory:/job\n0::/job\n", BothHierarchies(700), 2000 * kMB,
         700 * kMB - Kept(700)},
        // A group whose usage is mostly the cache of files written before (a batch's workbooks) or
        // read twice (its simulation and climate files, which that moves to the active list): the
        // kernel reclaims both lists, so all of it is room.
        {"cgroup v2: inactive file cache is room",
         "0::/job\n",
         {{"job/memory.max", Bytes(300)},
          {"job/memory.current", Bytes(290)},
          {"job/memory.stat", CgroupStat(250, 15)}},
         kNoLimit,
         275 * kMB - Kept(300)},
        {"cgroup v2: active file cache is room",
         "0::/job\n",
         {{"job/memory.max", Bytes(300)},
          {"job/memory.current", Bytes(290)},
          {"job/memory.stat", CgroupStat(10, 240)}},
         kNoLimit,
         260 * kMB - Kept(300)},
        {"cgroup v2: an enclosing group's cache is room in it",
         "0::/batch/job\n",
         {{"batch/job/memory.max", Bytes(2000)},
          {"batch/job/memory.current", Bytes(100)},
          {"batch/job/memory.stat", CgroupStat(0, 0)},
          {"batch/memory.max", Bytes(1000)},
          {"batch/memory.current", Bytes(990)},
          {"batch/memory.stat", CgroupStat(600, 300)}},
         kNoLimit,
         910 * kMB - Kept(1000)},
        {"cgroup v2: cache counted past the usage",
         "0::/job\n",
         {{"job/memory.max", Bytes(300)},
          {"job/memory.current", Bytes(50)},
          {"job/memory.stat", CgroupStat(30, 30)}},
         kNoLimit,
         300 * kMB - Kept(300)},
        // v1's usage holds the groups below too, and so do the total_ lines; the others are the
        // group's own.
        {"cgroup v1: total inactive file cache is room",
         "5:memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", Bytes(1000)},
          {"memory/job/memory.usage_in_bytes", Bytes(997)},
          {"memory/job/memory.stat", CgroupStat(5, 2, "") + CgroupStat(900, 20, "total_")}},
         kNoLimit,
         923 * kMB - Kept(1000)},
        {"cgroup v1: total active file cache is room",
         "5:memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", Bytes(300)},
          {"memory/job/memory.usage_in_bytes", Bytes(290)},
          {"memory/job/memory.stat", CgroupStat(1, 2, "") + CgroupStat(10, 241, "total_")}},
         kNoLimit,
         261 * kMB - Kept(300)},
        {"cgroup v1 without memory.stat: the usage as it is",
         "5:memory:/job\n",
         {{"memory/job/memory.limit_in_bytes", Bytes(1000)},
          {"memory/job/memory.usage_in_bytes", Bytes(980)}},
         kNoLimit,
         20 * kMB - Kept(1000)},
    };
    for (const FakeMachine& m : machines) {
        SCOPED_TRACE(m.what);
        os::testing::TTempFolder folder("memory-sources");
        const auto write = [&](const std::filesystem::path& path, const std::string& text) {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << text;
        };
        os::TMemorySources sources;
        sources.Meminfo = (folder.Path() / "meminfo").string();
        sources.Status = (folder.Path() / "status").string();
        sources.Cgroups = (folder.Path() / "cgroup").string();
        sources.CgroupRoot = (folder.Path() / "sys").string();
        sources.AddressLimit = m.addressLimit;
        write(sources.Meminfo,
              "MemTotal: 16000000 kB\nMemAvailable: " + std::to_string(kFree / 1024) + " kB\n");
        write(sources.Status,
              "Name: test\nVmPeak: 900000 kB\nVmSize: " + std::to_string(kMapped / 1024) + " kB\n");
        write(sources.Cgroups, m.cgroups);
        for (const auto& [path, text] : m.tree) write(folder.Path() / "sys" / path, text);
        EXPECT_EQ(os::AvailableMemory(sources), m.expected);
    }
}

// Under an address-space limit, once the start of the program's work is noted, what it maps is
// counted as at least that start and the working allowance: a little more or less mapped (a
// longer list of files, a cache made on first use, the allocator's free blocks) then leaves the
// room a file is measured against as it was.
TEST(AddressSpaceLeft, CountsAtLeastTheStartAndTheWorkingAllowance) {
    constexpr uint64_t kWork = os::kOwnWorkingBytes;
    const struct {
        const char* what;
        uint64_t mapped, startUsed, expected;
    } cases[] = {
        {"no start noted: the limit less what is mapped", kMapped, 0, 1400 * kMB},
        {"mapped within the allowance: the start and the allowance count", kMapped, 580 * kMB,
         1420 * kMB - kWork},
        {"a page more mapped within the allowance changes nothing", kMapped + 4096, 580 * kMB,
         1420 * kMB - kWork},
        {"mapped beyond the allowance: what is mapped counts", kMapped, 560 * kMB, 1400 * kMB},
        {"mapped beyond the limit: no room", 2100 * kMB, 560 * kMB, 0},
    };
    os::testing::TTempFolder folder("address-space-left");
    os::TMemorySources sources;
    sources.Status = (folder.Path() / "status").string();
    sources.AddressLimit = 2000 * kMB;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(sources.Status) << "Name: test\nVmSize: " << c.mapped / 1024 << " kB\nVmStk: 132 kB\n";
        sources.StartUsed = c.startUsed;
        EXPECT_EQ(os::AddressSpaceLeft(sources), c.expected);
    }
    sources.AddressLimit = ~uint64_t{0};
    EXPECT_EQ(os::AddressSpaceLeft(sources), std::numeric_limits<uint64_t>::max());
}

// The process's own address-space limit is seen: under a cap of 1 GB no more than the cap less
// what is already mapped is available, however much the machine has free.
TEST(AvailableMemory, TheProcessAddressSpaceLimitIsSeen) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    constexpr long long kCap = 1000 * static_cast<long long>(kMB);
    const auto run = os::testing::RunWithAddressLimit(
        [](std::string& message) {
            const uint64_t available = os::AvailableMemory();
            message = std::to_string(available);
            return available < static_cast<uint64_t>(kCap) && available > 0 ? 0 : 1;
        },
        kCap);
    EXPECT_EQ(run.Code, 0) << "available: " << run.Message;
}

// In a real limited group whose usage the cache of files written before has filled to its limit (a
// batch's workbooks saved one after another), that cache is room, and so is the cache of a file
// read twice (a simulation file read at load and at run), which the kernel keeps on its active
// list: the figure sees it, and the memory it promises can be taken and written without the kernel
// ending the process.
TEST(AvailableMemory, InALimitedGroupTheCacheOfFilesWrittenOrReadBeforeIsRoom) {
    constexpr uint64_t kLimit = 160 * kMB;
    os::testing::TMemoryGroup group(kLimit);
    if (!group.Problem().empty()) GTEST_SKIP() << group.Problem();
    os::testing::TTempFolder folder("memory-group");
    const auto run = group.Run(
        [&](std::string& message) {
            const std::vector<char> block(kMB, 'x');
            const auto write = [&](const std::string& name, uint64_t bytes) {
                std::ofstream out(folder.Path() / name, std::ios::binary);
                for (uint64_t mb = 0; mb < bytes / kMB; ++mb) out.write(block.data(), kMB);
            };
            for (int f = 0; f < 4; ++f) write("written" + std::to_string(f), kLimit / 2);
            write("read", kLimit * 3 / 4);
            std::vector<char> read(kMB);
            for (int pass = 0; pass < 2; ++pass) {
                std::ifstream in(folder.Path() / "read", std::ios::binary);
                while (in.read(read.data(), static_cast<std::streamsize>(read.size()))) {
                }
            }
            const uint64_t available = os::AvailableMemory();
            message = std::to_string(available / kMB) + " MiB available in a group of " +
                      std::to_string(kLimit / kMB) + " MiB";
            if (available < kLimit / 2) return 1;
            ZeroPages taken(available - 16 * kMB, ZeroPages::Pages::Small);
            std::memset(taken.data(), 1, taken.size());
            return 0;
        },
        60);
    EXPECT_EQ(run.Code, 0) << run.Message;
    EXPECT_EQ(run.Signal, 0) << run.Message;
}

}  // namespace
