#pragma once
// Memory straight from the system: anonymous mappings that read as zero and are committed page by
// page on first write, and how much memory the process may still use. The model's day-indexed
// tables are sized for the longest climate a file can describe; a run touches only its own days,
// and this keeps the rest free — no zeroing by hand, nothing committed, nothing to give back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace os {

// The system's page size in bytes.
std::size_t PageSize();

// Memory the process can still commit: the system's available memory, lowered by every limit
// that applies to the process: its control group's and each enclosing group's (cgroup v2
// memory.max, cgroup v1 memory.limit_in_bytes, less what the group already uses but for its file
// cache, active and inactive, which the kernel reclaims on demand, and less GroupReserveBytes) and
// the address-space limit (RLIMIT_AS, less the address space already mapped; see
// AddressSpaceLeft). The lowest wins.
uint64_t AvailableMemory();

// What a memory control group's limit holds beside the memory its processes write, kept back from
// the room a run is measured against: the group's kernel kills a process that leaves it none.
// Measured on cgroup v1 (Linux 6.18, eight processors) with the 30-year four-paddock rotation, whose
// processes write 180 MiB at their peak: in a group whose limit was 0.4 MiB above what the process
// held at its check and the memory the run asked, one run in twelve was killed; from 1.4 MiB above,
// every run was done. Two parts:
// - the workbook's pages being saved: the kernel takes a page of the file's cache back only once
//   it is on the disk, and those not yet there count against the limit. Left to itself the save
//   got up to 6 MiB ahead of a disk another program kept busy (two runs in 64 were killed at the
//   edge so); the save now waits for each 2 MiB step to reach the disk once it has written the
//   next, so at most two steps are off the disk whatever the disk: a fixed part,
//   kGroupWritebackBytes;
// - the kernel's own memory for what the group writes, charged to the group: the page tables
//   (8 bytes for each page of 4 KiB written, 1/512) and the records of the files read and written.
//   The rotation's grew by 0.8 MiB from its check to its peak (1.1 MiB at a kill under a busy
//   disk), a small farm's by 0.35 MiB for 22 MiB written. A part proportional to the limit,
//   1/kGroupKernelShare (1.5 MiB at the rotation's edge): at the edge, where it decides, the limit
//   is what the group writes.
constexpr uint64_t kGroupWritebackBytes = uint64_t{4} << 20;
constexpr uint64_t kGroupKernelShare = 128;
uint64_t GroupReserveBytes(uint64_t limit);

// Where AvailableMemory reads its figures; the defaults are the running process's. Tests point
// it at a tree of their own.
struct TMemorySources {
    std::string Meminfo = "/proc/meminfo";
    std::string Status = "/proc/self/status";  // VmSize: the address space mapped
    std::string Cgroups = "/proc/self/cgroup";
    std::string CgroupRoot = "/sys/fs/cgroup";  // the v2 tree; v1 controllers in folders below it
    // The address-space limit in bytes; RLIM_INFINITY-like (all ones) when there is none.
    uint64_t AddressLimit = ~uint64_t{0};
    // What the process used when its work started, its main thread's stack left out
    // (NoteStartOfWork); 0 when not noted.
    uint64_t StartUsed = 0;
};
// The sources of the running process, its address-space limit and the start of its work included.
TMemorySources ProcessMemorySources();
uint64_t AvailableMemory(const TMemorySources& sources);
// The same without the address-space limit: the memory the process may still write, which is what
// the machine and its control groups count (a mapping counts there only once written).
uint64_t MemoryRoom();
uint64_t MemoryRoom(const TMemorySources& sources);
// The address space the process may still map under its address-space limit; the largest number
// when there is no limit. Mappings the process never writes (thread stacks, allocator arenas)
// count against this limit alone, and so do the allocator's free blocks, which a run's own
// mappings cannot take. Once the start of the program's work is noted, it counts at least
// kOwnWorkingBytes mapped beyond that start.
uint64_t AddressSpaceLeft();
uint64_t AddressSpaceLeft(const TMemorySources& sources);

// The address space counted for the program's own work beyond what it used at its start, however
// little of it is in use: the files it read (a simulation, its climate), the lists it keeps of a
// batch's files, what libraries set up on first use and the allocator's free blocks among them.
// What these take varies by some kilobytes to a megabyte with the files listed, the files run
// before and the allocator's layout, and would otherwise decide whether a file at the edge of a
// limit fits; counted as this whole, a file fits under a limit among many as it fits alone.
// Measured at the check before each run (Debian 12, the window built): a bundled example, or the
// 30-year rotation, maps 20.7 MiB of it alone and 21.9 MiB as a later file of a batch, copies of
// one example or all of them mixed, up to 22.0 among 24 copies; the allowance is half a MiB above
// that. What a later file of a batch maps at its peak beyond what it maps alone (1.5 to 3.4 MiB,
// the allocator's free blocks it does not reuse) is within what a run asks beyond what it maps
// alone (2.8 to 4.5 MiB, the save's working room it finds among those free blocks).
constexpr uint64_t kOwnWorkingBytes = uint64_t{45} << 19;
// Notes what the process uses now as the start of its work (first thing in main, after
// ShareAllocatorArena).
void NoteStartOfWork();

// The address space the C library's allocator reserves for a thread of its own the first time the
// thread allocates: an arena of 64 MB (glibc on a 64-bit machine: twice the largest threshold above
// which a block is a mapping of its own), mapped but filled only as the thread's blocks need it.
constexpr uint64_t kThreadArenaBytes = uint64_t{2} * 4 * 1024 * 1024 * sizeof(long);
// Has every thread allocate from the one arena the process starts with, so that a thread maps no
// arena of its own (the threads' small blocks come from caches of their own all the same). Called
// at start-up, before any thread is started; true when the allocator took it.
bool ShareAllocatorArena();
// The address space a thread started now maps for its allocations: kThreadArenaBytes, or nothing
// once ShareAllocatorArena took.
uint64_t ThreadArenaBytes();
// Gives the allocator's free memory back to the system where it can (after a batch file, whose
// blocks would otherwise stay mapped for the next).
void ReleaseFreeMemory() noexcept;

// Whether an exception says that memory ran out: std::bad_alloc, or a system error of ENOMEM (a
// thread whose stack could not be mapped).
bool IsOutOfMemory(const std::exception& e) noexcept;
// Called in a handler that turns what a reader raised into a bad file's code: rethrows the
// exception being handled when it says memory ran out (IsOutOfMemory), which is no fault of the
// file's and is told where the file's read is caught, with the limit.
void RethrowIfOutOfMemory(const std::exception& e);
// "needs more memory than the limit allows", with the limit the process runs under: its
// address-space limit (ulimit -v) when it has one, otherwise the memory it may still use.
std::string OutOfMemoryText();
// Its words before the limit: "needs more memory than the limit allows".
std::string OutOfMemoryTextStart();
// Writes "<program>: needs more memory than the limit allows (...)" to standard error without
// allocating, for memory that ran out where nothing else can be done.
void ReportOutOfMemory(const char* program) noexcept;
// Makes memory that runs out where nothing catches it (before the program's work starts, or on a
// thread) end the program with ReportOutOfMemory's message and `status`, not an abort and a core
// dump. Called first thing in main (and, in a program whose libraries allocate as they are set up,
// before them too); a second call changes nothing.
void ExitOnUncaughtOutOfMemory(const char* program, int status);

// A program's main: before any thread, the threads share one allocator arena (ShareAllocatorArena),
// what is mapped before the work is noted (NoteStartOfWork) and memory that runs out where nothing
// catches it ends the program as ExitOnUncaughtOutOfMemory says; then body runs, and memory that
// runs out in it (IsOutOfMemory) ends it with ReportOutOfMemory's message and `status`, what was
// printed to standard output before it flushed first.
int RunReportingOutOfMemory(const char* program, int status, const std::function<int()>& body);

// Bytes of the pages overlapping [address, address + bytes) that hold memory of their own
// (written, or on some kernels read, and not given back; swapped out included), and the process's
// resident memory: for measuring what is really used. The range is measured page by page, not as
// the kernel's whole mapping around it: the kernel joins neighbouring mappings of the same kind
// into one, and what the neighbours (another table, the sanitizers' own memory) hold is not the
// range's. A page written before a fork and still shared with the child is not counted.
uint64_t CommittedBytes(const void* address, std::size_t bytes);
uint64_t ResidentBytes();

// One anonymous private mapping, released on destruction. Reads as zero until written.
class ZeroPages {
public:
    enum class Pages { Default, Huge, Small };

    ZeroPages() = default;
    // Maps at least `bytes` (rounded up to whole pages); std::bad_alloc when the system refuses.
    // `pages` advises the kernel: Huge where nearly every page gets written (fewer faults and
    // TLB misses), Small where a huge page would commit untouched neighbours.
    explicit ZeroPages(std::size_t bytes, Pages pages = Pages::Default);
    ~ZeroPages();
    ZeroPages(ZeroPages&& other) noexcept
        : FData(std::exchange(other.FData, nullptr)), FBytes(std::exchange(other.FBytes, 0)) {}
    ZeroPages& operator=(ZeroPages&& other) noexcept;
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;

    void* data() const { return FData; }
    std::size_t size() const { return FBytes; }
    // Gives back the whole pages past the first `bytes`, which stay as they were: for a mapping
    // made generous whose end will never be used.
    void Shrink(std::size_t bytes) noexcept;

private:
    void Release() noexcept;
    void* FData = nullptr;
    std::size_t FBytes = 0;
};

// Commits the pages overlapping [address, address + bytes) of an anonymous mapping in one call,
// for a range about to be written whole (a fault a page costs more); where the kernel cannot, the
// writes fault them in as before.
void CommitPages(void* address, std::size_t bytes) noexcept;

// Storage for large buffers that are filled whole right after they are made (arrays of cells):
// a block of at least kWholePagesMin bytes is a mapping of its own advised for huge pages, so
// filling it takes a fault per huge page instead of one per page; smaller blocks come from
// operator new. FreeWholePages takes the size that AllocateWholePages was given.
constexpr std::size_t kWholePagesMin = std::size_t{2} << 20;
void* AllocateWholePages(std::size_t bytes);
void FreeWholePages(void* block, std::size_t bytes) noexcept;

template <class T>
struct WholePagesAllocator {
    using value_type = T;
    WholePagesAllocator() = default;
    template <class U>
    WholePagesAllocator(const WholePagesAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateWholePages(n * sizeof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept { FreeWholePages(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const WholePagesAllocator<U>&) const noexcept {
        return true;
    }
};

// One value of T living in zero pages. T must be trivially copyable and its value-initialised
// state all zero bytes (arrays of numbers), so the fresh mapping already is that state: creating
// the box writes nothing and only the entries used are ever committed. Copies copy the value.
template <class T>
class ZeroPagesBox {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroPagesBox() : FPages(sizeof(T)) {}
    ZeroPagesBox(const ZeroPagesBox& other) : FPages(sizeof(T)) { **this = *other; }
    ZeroPagesBox& operator=(const ZeroPagesBox& other) {
        if (this != &other) **this = *other;
        return *this;
    }

    T& operator*() { return *Get(); }
    const T& operator*() const { return *Get(); }
    T* operator->() { return Get(); }
    const T* operator->() const { return Get(); }

private:
    // The mapping holds an implicitly created T: trivially copyable types need no constructor call.
    T* Get() const { return std::launder(static_cast<T*>(FPages.data())); }
    ZeroPages FPages;
};

}  // namespace os
