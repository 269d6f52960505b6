#include "platform/os/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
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

uint64_t AvailableMemory() {
    uint64_t available = 0;
    uint64_t kb = 0;
    if (ReadNumber("/proc/meminfo", "MemAvailable:", kb)) {
        available = kb * 1024;
    } else {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        available = pages > 0 ? static_cast<uint64_t>(pages) * PageSize() : 0;
    }
    // A control group may allow less than the machine has free.
    std::ifstream cgroups("/proc/self/cgroup");
    std::string line;
    while (std::getline(cgroups, line)) {
        if (line.compare(0, 3, "0::") != 0) continue;
        const std::string dir = "/sys/fs/cgroup" + line.substr(3);
        uint64_t max = 0, current = 0;
        if (ReadNumber(dir + "/memory.max", "", max) && ReadNumber(dir + "/memory.current", "", current))
            available = std::min(available, max > current ? max - current : 0);
        break;
    }
    return available;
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

void ZeroPages::Release() noexcept {
    if (FData != nullptr) munmap(FData, FBytes);
    FData = nullptr;
    FBytes = 0;
}

}  // namespace os
