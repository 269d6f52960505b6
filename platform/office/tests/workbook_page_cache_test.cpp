// What a save leaves of its workbook in the file's cache. Written at once, a workbook of tens of MiB
// sits in the cache until the kernel writes it, charged to the memory group of the batch that saved
// it; the save sends it to the disk 2 MiB at a time and drops each step once it is there, and drops
// the whole file once it is synced. The pages are counted as the kernel has them (mincore on a
// mapping of the file, which brings no page in): while the save writes, at each step where it sends
// a step to the disk (this program's own sync_file_range stands in front of the C library's and
// counts the file's pages before passing the call on), and once it has saved.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
#include "platform/os/testing/temp_folder.h"

namespace {

// The pages of the open file `fd` in the cache, and its size; -1 when they cannot be counted.
long long CachedPages(int fd, long long& size) {
    const int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (own < 0) return -1;
    struct stat st {};
    long long pages = -1;
    if (::fstat(own, &st) == 0) {
        size = st.st_size;
        pages = 0;
        if (st.st_size > 0) {
            const std::size_t length = static_cast<std::size_t>(st.st_size);
            void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, own, 0);
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in((length + static_cast<std::size_t>(page) - 1) /
                                          static_cast<std::size_t>(page));
            if (map == MAP_FAILED || ::mincore(map, length, in.data()) != 0) {
                pages = -1;
            } else {
                for (const unsigned char p : in) pages += p & 1;
            }
            if (map != MAP_FAILED) ::munmap(map, length);
        }
    }
    ::close(own);
    return pages;
}

// What the stand-in saw of the files in the watched folder.
struct Watch {
    std::mutex mutex;
    std::string folder;        // "" when not watching
    int calls = 0;             // calls on a file of the folder
    long long mostPages = -1;  // the most pages of such a file in the cache at a call
    long long sizeThen = 0;    // the file's size at that call
    int refused = 0;           // calls the system refused (a file system that cannot be paced)
} g_watch;

}  // namespace

extern "C" int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    using Fn = int (*)(int, off64_t, off64_t, unsigned int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "sync_file_range"));
    bool watched = false;
    {
        const std::lock_guard lock(g_watch.mutex);
        if (!g_watch.folder.empty()) {
            char path[4096];
            const ssize_t n =
                ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
            watched = n > 0 && std::string(path, static_cast<std::size_t>(n)).rfind(g_watch.folder, 0) == 0;
        }
        if (watched) {
            long long size = 0;
            const long long pages = CachedPages(fd, size);
            ++g_watch.calls;
            if (pages > g_watch.mostPages) {
                g_watch.mostPages = pages;
                g_watch.sizeThen = size;
            }
        }
    }
    const int rc = real(fd, offset, count, flags);
    if (watched && rc != 0) {
        const int error = errno;
        const std::lock_guard lock(g_watch.mutex);
        ++g_watch.refused;
        errno = error;
    }
    return rc;
}

namespace {

namespace fs = std::filesystem;

constexpr long long kStep = 2ll << 20;  // what the save sends to the disk at a time

// A sheet of 2.4 million random numbers, which deflate to some 28 MiB: many steps.
TEST(WorkbookPageCache, ASaveKeepsAtMostThreeStepsOfItsWorkbookInTheCacheAndNoneOnceSaved) {
    os::testing::TTempFolder folder("zelto-xlsx-cache");
    struct statfs fsInfo {};
    ASSERT_EQ(0, ::statfs(folder.Path().c_str(), &fsInfo));
    if (fsInfo.f_type == TMPFS_MAGIC || fsInfo.f_type == RAMFS_MAGIC)
        GTEST_SKIP() << "the temporary folder is in memory: its files are their cache";
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Add();
    office::Worksheet& ws = book.Worksheets(1);
    std::mt19937_64 random(129);
    std::uniform_real_distribution<double> number(0, 1);
    office::VariantArray block(1000, 100);
    for (int b = 0; b < 24; ++b) {
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 100; ++c) block.At(r, c) = number(random);
        ws.GetRange(1 + b * 1000, 1, 1000 + b * 1000, 100).SetValue(block);
    }
    const fs::path file = folder.Path() / "cached.xlsx";
    {
        const std::lock_guard lock(g_watch.mutex);
        g_watch.folder = folder.Path().string() + "/";
    }
    book.SaveAs(file.string());
    Watch seen;
    {
        const std::lock_guard lock(g_watch.mutex);
        g_watch.folder.clear();
        seen.calls = g_watch.calls;
        seen.mostPages = g_watch.mostPages;
        seen.sizeThen = g_watch.sizeThen;
        seen.refused = g_watch.refused;
    }
    if (seen.refused > 0) GTEST_SKIP() << "the file system of " << folder.Path() << " cannot be paced";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    long long size = 0;
    const long long left = CachedPages(fd, size);
    ::close(fd);
    const long long page = ::sysconf(_SC_PAGESIZE);
    std::printf(
        "a workbook of %.1f MiB: at most %.1f MiB in the cache as it was written (of %.1f MiB "
        "then), %lld pages once saved; %d steps sent\n",
        static_cast<double>(size) / (1 << 20), static_cast<double>(seen.mostPages * page) / (1 << 20),
        static_cast<double>(seen.sizeThen) / (1 << 20), left, seen.calls);
    ASSERT_GE(size, 8 * kStep) << "too small a workbook to show the steps";
    // Each step is sent once it is complete, and waited for once the next one is.
    EXPECT_GE(seen.calls, static_cast<int>(size / kStep) - 2);
    ASSERT_GE(seen.mostPages, 0) << "the file's pages could not be counted";
    // The step being written, the one sent before it and the one before that waited for and
    // dropped as the call came, and a few pages of the package's headers written back into steps
    // already dropped.
    EXPECT_LE(seen.mostPages * page, 3 * kStep + 64 * page);
    // Once synced, the whole file leaves the cache.
    EXPECT_LE(left, 16);
}

}  // namespace
