#include "platform/os/memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace os {

namespace {

// A number in a /proc or /sys text file after `key` (the whole file when key is empty); false
// when the file or the key is absent or the value is not a plain number (such as "max").
bool ReadNumber(const std::string& path, const std::string& key, uint64_t& value) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!key.empty()) {
            if (line.compare(0, key.size(), key) != 0) continue;
            line.erase(0, key.size());
        }
        std::istringstream fields(line);
        uint64_t number = 0;
        if (fields >> number) {
            value = number;
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
}

void CommitPages(void* address, std::size_t bytes) noexcept {
    if (bytes == 0) return;
    const std::size_t page = PageSize();
    const auto first = reinterpret_cast<std::uintptr_t>(address) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(address) + bytes + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

namespace {

// The files of a memory controller's groups: the limit, the usage, and the lines of memory.stat
// that give the group's file cache on the kernel's two reclaim lists, its descendants' included as
// the usage includes them.
struct TGroupFiles {
    const char* limit;
    const char* usage;
    const char* activeFile;
    const char* inactiveFile;
};
constexpr TGroupFiles kCgroupV2{"memory.max", "memory.current", "active_file ", "inactive_file "};
constexpr TGroupFiles kCgroupV1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_active_file ",
                                "total_inactive_file "};

// What a control group and each group enclosing it still allow: the least of limit - usage over
// the folders from `group` up to `root`. A folder without the files (the root group, a group
// without the controller) or with no limit ("max") adds nothing. The usage counts the page cache
// of every file the group read or wrote (the workbooks saved before, the simulation and climate
// files, each read twice a run), and before the group runs out the kernel takes that cache back,
// from the active list as much as from the inactive one (it moves active pages to the inactive list
// as that list shrinks), so the whole of it is room. Shared memory and tmpfs files sit on the
// anonymous lists and stay counted. A group with a limit keeps GroupReserveBytes of it back for
// what the kernel itself needs there.
uint64_t GroupRoom(const std::string& root, std::string group, const TGroupFiles& files) {
    uint64_t room = std::numeric_limits<uint64_t>::max();
    while (true) {
        while (group.size() > 1 && group.back() == '/') group.pop_back();
        const std::string dir = group.empty() || group == "/" ? root : root + group;
        uint64_t limit = 0, usage = 0;
        if (ReadNumber(dir + "/" + files.limit, "", limit) &&
            ReadNumber(dir + "/" + files.usage, "", usage)) {
            for (const char* list : {files.activeFile, files.inactiveFile}) {
                uint64_t cache = 0;
                if (ReadNumber(dir + "/memory.stat", list, cache)) usage -= std::min(usage, cache);
            }
            const uint64_t taken = usage + std::min(GroupReserveBytes(limit), limit);
            room = std::min(room, limit > taken ? limit - taken : 0);
        }
        if (group.empty() || group == "/") break;
        const std::size_t slash = group.rfind('/');
        group = slash == std::string::npos || slash == 0 ? std::string("/") : group.substr(0, slash);
    }
    return room;
}

}  // namespace

uint64_t GroupReserveBytes(uint64_t limit) {
    return kGroupWritebackBytes + limit / kGroupKernelShare;
}

namespace {
// What the process used when its work started (NoteStartOfWork); 0 until then.
std::atomic<uint64_t> g_startUsed{0};
}  // namespace

TMemorySources ProcessMemorySources() {
    TMemorySources sources;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        sources.AddressLimit = static_cast<uint64_t>(limit.rlim_cur);
    sources.StartUsed = g_startUsed.load();
    return sources;
}

uint64_t AvailableMemory() {
    return AvailableMemory(ProcessMemorySources());
}

uint64_t AvailableMemory(const TMemorySources& sources) {
    return std::min(MemoryRoom(sources), AddressSpaceLeft(sources));
}

uint64_t MemoryRoom() {
    return MemoryRoom(ProcessMemorySources());
}

uint64_t MemoryRoom(const TMemorySources& sources) {
    uint64_t available = 0;
    uint64_t kb = 0;
    if (ReadNumber(sources.Meminfo, "MemAvailable:", kb)) {
        available = kb * 1024;
    } else {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        available = pages > 0 ? static_cast<uint64_t>(pages) * PageSize() : 0;
    }
    // Control groups may allow less than the machine has free: the unified hierarchy's line is
    // "0::<group>", a v1 memory controller's "<n>:<controllers>:<group>" with "memory" among the
    // controllers, mounted in a folder of that name.
    std::ifstream cgroups(sources.Cgroups);
    std::string line;
    while (std::getline(cgroups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            available = std::min(available, GroupRoom(sources.CgroupRoot, group, kCgroupV2));
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');) {
            if (name != "memory") continue;
            available = std::min(available, GroupRoom(sources.CgroupRoot + "/memory", group, kCgroupV1));
            break;
        }
    }
    return available;
}

uint64_t AddressSpaceLeft() {
    return AddressSpaceLeft(ProcessMemorySources());
}

uint64_t AddressSpaceLeft(const TMemorySources& sources) {
    // The address-space limit counts what is mapped, committed or not.
    if (sources.AddressLimit == ~uint64_t{0}) return std::numeric_limits<uint64_t>::max();
    uint64_t mappedKb = 0;
    const uint64_t mapped = ReadNumber(sources.Status, "VmSize:", mappedKb) ? mappedKb * 1024 : 0;
    uint64_t used = mapped;
    if (sources.StartUsed != 0) used = std::max(used, sources.StartUsed + kOwnWorkingBytes);
    return sources.AddressLimit > used ? sources.AddressLimit - used : 0;
}

namespace {
std::atomic<bool> g_sharedArena{false};
}  // namespace

void NoteStartOfWork() {
    // The main thread's stack is left out: it holds the program's arguments, so that one file
    // would find a different start from the same file among many.
    uint64_t mappedKb = 0, stackKb = 0;
    ReadNumber("/proc/self/status", "VmSize:", mappedKb);
    ReadNumber("/proc/self/status", "VmStk:", stackKb);
    g_startUsed.store(std::max<uint64_t>((mappedKb - std::min(mappedKb, stackKb)) * 1024, 1));
}

bool ShareAllocatorArena() {
    const bool took = mallopt(M_ARENA_MAX, 1) == 1;
    g_sharedArena.store(took);
    return took;
}

uint64_t ThreadArenaBytes() {
    return g_sharedArena.load() ? 0 : kThreadArenaBytes;
}

void ReleaseFreeMemory() noexcept {
    malloc_trim(0);
}

bool IsOutOfMemory(const std::exception& e) noexcept {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return true;
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    return system != nullptr && system->code() == std::errc::not_enough_memory;
}

void RethrowIfOutOfMemory(const std::exception& e) {
    if (IsOutOfMemory(e)) throw;
}

namespace {

// The limit's text into `text` (room for 96 characters).
void LimitText(char* text, std::size_t room) {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        std::snprintf(text, room, "address-space limit, ulimit -v, of %llu MiB",
                      static_cast<unsigned long long>(limit.rlim_cur >> 20));
    else {
        // The figure is read from the system's files, which takes memory: when none is left the
        // text goes without it rather than end the report (and the handler that calls it) here.
        try {
            std::snprintf(text, room, "%llu MiB available",
                          static_cast<unsigned long long>(AvailableMemory() >> 20));
        } catch (...) {
            std::snprintf(text, room, "the memory available");
        }
    }
}

constexpr const char* kOutOfMemory = "needs more memory than the limit allows";

const char* g_program = "";
int g_outOfMemoryStatus = 1;
std::terminate_handler g_previousTerminate = nullptr;

[[noreturn]] void TerminateOnOutOfMemory() {
    // An exception nothing caught: when it says that memory ran out, the program ends with that
    // said; anything else goes on to the usual handler.
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            if (IsOutOfMemory(e)) {
                ReportOutOfMemory(g_program);
                _exit(g_outOfMemoryStatus);
            }
        } catch (...) {
        }
    }
    if (g_previousTerminate != nullptr) g_previousTerminate();
    std::abort();
}

}  // namespace

std::string OutOfMemoryTextStart() {
    return kOutOfMemory;
}

std::string OutOfMemoryText() {
    char limit[96];
    LimitText(limit, sizeof limit);
    return std::string(kOutOfMemory) + " (" + limit + ")";
}

void ReportOutOfMemory(const char* program) noexcept {
    char limit[96];
    LimitText(limit, sizeof limit);
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%s%s%s (%s)\n", program, *program != 0 ? ": " : "",
                                kOutOfMemory, limit);
    if (n > 0) {
        const ssize_t written =
            write(STDERR_FILENO, line, std::min<std::size_t>(sizeof line - 1, std::size_t(n)));
        (void)written;
    }
}

void ExitOnUncaughtOutOfMemory(const char* program, int status) {
    g_program = program;
    g_outOfMemoryStatus = status;
    // Called again (before main and in it), it keeps the handler it found the first time.
    const std::terminate_handler previous = std::set_terminate(&TerminateOnOutOfMemory);
    if (previous != &TerminateOnOutOfMemory) g_previousTerminate = previous;
}

uint64_t CommittedBytes(const void* address, std::size_t bytes) {
    if (bytes == 0) return 0;
    const std::size_t page = PageSize();
    const auto from = reinterpret_cast<uintptr_t>(address) / page;
    const auto to = (reinterpret_cast<uintptr_t>(address) + (bytes - 1)) / page + 1;
    // /proc/self/pagemap holds one 64-bit entry a page: bit 63 present, 62 swapped out, 56 mapped
    // by this process alone. A page read but never written may be the system's shared zero page,
    // present but not exclusive, and holds nothing of its own.
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    constexpr uint64_t kPresent = uint64_t{1} << 63, kSwapped = uint64_t{1} << 62,
                       kExclusive = uint64_t{1} << 56;
    std::vector<uint64_t> entries(std::min<uintptr_t>(to - from, 4096));
    uint64_t pages = 0;
    for (uintptr_t at = from; at < to;) {
        const std::size_t want = std::min<uintptr_t>(to - at, entries.size());
        const ssize_t got =
            pread(fd, entries.data(), want * sizeof(uint64_t), static_cast<off_t>(at * sizeof(uint64_t)));
        if (got < static_cast<ssize_t>(sizeof(uint64_t))) break;
        const std::size_t n = static_cast<std::size_t>(got) / sizeof(uint64_t);
        for (std::size_t k = 0; k < n; ++k) {
            const uint64_t e = entries[k];
            if ((e & kSwapped) != 0 || ((e & kPresent) != 0 && (e & kExclusive) != 0)) ++pages;
        }
        at += n;
    }
    close(fd);
    return pages * page;
}

uint64_t ResidentBytes() {
    uint64_t kb = 0;
    return ReadNumber("/proc/self/status", "VmRSS:", kb) ? kb * 1024 : 0;
}

namespace {

std::size_t WholePagesFor(std::size_t bytes) {
    const std::size_t page = PageSize();
    if (bytes > std::numeric_limits<std::size_t>::max() - page) throw std::bad_alloc();
    return (bytes + page - 1) / page * page;
}

// A private anonymous mapping of `rounded` bytes (whole pages): it reads as zero and is committed
// page by page on first write.
void* MapPages(std::size_t rounded, ZeroPages::Pages pages) {
    void* block =
        mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    if (pages != ZeroPages::Pages::Default)
        madvise(block, rounded, pages == ZeroPages::Pages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    return block;
}

}  // namespace

void* AllocateWholePages(std::size_t bytes) {
    if (bytes < kWholePagesMin) return ::operator new(bytes);
    return MapPages(WholePagesFor(bytes), ZeroPages::Pages::Huge);
}

void FreeWholePages(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kWholePagesMin)
        ::operator delete(block);
    else
        munmap(block, (bytes + PageSize() - 1) / PageSize() * PageSize());
}

ZeroPages::ZeroPages(std::size_t bytes, Pages pages) {
    if (bytes == 0) return;
    const std::size_t rounded = WholePagesFor(bytes);
    FData = MapPages(rounded, pages);
    FBytes = rounded;
}

ZeroPages::~ZeroPages() {
    Release();
}

ZeroPages& ZeroPages::operator=(ZeroPages&& other) noexcept {
    if (this != &other) {
        Release();
        FData = std::exchange(other.FData, nullptr);
        FBytes = std::exchange(other.FBytes, 0);
    }
    return *this;
}

void ZeroPages::Shrink(std::size_t bytes) noexcept {
    const std::size_t page = PageSize();
    const std::size_t kept = bytes >= FBytes ? FBytes : (bytes + page - 1) / page * page;
    if (kept >= FBytes) return;
    if (kept == 0) {
        Release();
        return;
    }
    munmap(static_cast<char*>(FData) + kept, FBytes - kept);
    FBytes = kept;
}

void ZeroPages::Release() noexcept {
    if (FData != nullptr) munmap(FData, FBytes);
    FData = nullptr;
    FBytes = 0;
}

int RunReportingOutOfMemory(const char* program, int status, const std::function<int()>& body) {
    ShareAllocatorArena();
    NoteStartOfWork();
    ExitOnUncaughtOutOfMemory(program, status);
    try {
        return body();
    } catch (const std::exception& e) {
        if (!IsOutOfMemory(e)) throw;
        std::cout.flush();
        ReportOutOfMemory(program);
        return status;
    }
}

}  // namespace os
