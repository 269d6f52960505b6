// The order in which a save reaches the disk: the workbook's bytes are synced before the rename
// that gives them the workbook's name, and the folder after it. A power cut cannot be staged in a
// test, so the calls themselves are watched: this program's own fsync and rename stand in front of
// the C library's and note each call before passing it on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/office/workbook.h"
#include "platform/os/testing/temp_folder.h"

namespace {

struct DiskCall {
    enum Kind { Sync, Rename } kind;
    dev_t dev = 0;
    ino_t ino = 0;  // of the file synced, or of the file renamed (before the rename)
    std::string to;
};

std::mutex g_callsMutex;
std::vector<DiskCall> g_calls;
bool g_watching = false;

void Note(DiskCall call) {
    const std::lock_guard lock(g_callsMutex);
    if (g_watching) g_calls.push_back(std::move(call));
}

}  // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0) Note({DiskCall::Sync, st.st_dev, st.st_ino, {}});
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Fn = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
    struct stat st {};
    if (::stat(from, &st) == 0) Note({DiskCall::Rename, st.st_dev, st.st_ino, to});
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

TEST(WorkbookDurability, SaveSyncsTheWorkbookBeforeTheRenameAndItsFolderAfter) {
    os::testing::TTempFolder folder{"zelto-xlsx-sync"};
    const fs::path file = folder.Path() / "synced.xlsx";
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Add();
    book.Worksheets(1).SetCell(1, 1, 1.0);
    // The second save replaces a workbook already there: the case a power cut must not empty.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        {
            const std::lock_guard lock(g_callsMutex);
            g_calls.clear();
            g_watching = true;
        }
        book.SaveAs(file.string());
        std::vector<DiskCall> calls;
        {
            const std::lock_guard lock(g_callsMutex);
            g_watching = false;
            calls = g_calls;
        }
        struct stat saved {
        }, dir{};
        ASSERT_EQ(0, ::stat(file.c_str(), &saved));
        ASSERT_EQ(0, ::stat(folder.Path().c_str(), &dir));
        std::size_t renamed = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].kind == DiskCall::Rename && calls[i].to == file.string()) renamed = i;
        ASSERT_LT(renamed, calls.size()) << "no rename onto the workbook";
        EXPECT_EQ(saved.st_ino, calls[renamed].ino);
        const auto synced = [&](std::size_t from, std::size_t to, const struct stat& what) {
            for (std::size_t i = from; i < to; ++i)
                if (calls[i].kind == DiskCall::Sync && calls[i].dev == what.st_dev &&
                    calls[i].ino == what.st_ino)
                    return true;
            return false;
        };
        EXPECT_TRUE(synced(0, renamed, saved)) << "the workbook's bytes were not synced before the rename";
        EXPECT_TRUE(synced(renamed + 1, calls.size(), dir)) << "the folder was not synced after the rename";
    }
}

}  // namespace
