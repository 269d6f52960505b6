#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/file_utils.h"
#include "platform/os/testing/bounded_child.h"
#include "platform/os/testing/temp_folder.h"

using namespace app;
namespace fs = std::filesystem;

TEST(FileUtils, ShortenPathAndMyDocuments) {
    const std::string docs = "/home/ann/Documents";
    struct Case {
        const char* path;
        const char* shortened;
        const char* full;
    };
    const Case cases[] = {
        {"/home/ann/Documents/farm/runs/a.ztsx", "My Documents/.../a.ztsx", "My Documents/farm/runs/a.ztsx"},
        {"/home/ann/Documents/a.ztsx", "My Documents/.../a.ztsx", "My Documents/a.ztsx"},
        // Only the first folder is kept, even when nothing was left out.
        {"/data/a.ztsx", "/data/.../a.ztsx", "/data/a.ztsx"},
        {"/data/farm/x/y/a.ztsx", "/data/.../a.ztsx", "/data/farm/x/y/a.ztsx"},
        // A file in the root keeps the root separator.
        {"/a.ztsx", "/.../a.ztsx", "/a.ztsx"},
        {"a.ztsx", ".../a.ztsx", "a.ztsx"},
        // The documents folder itself, and a prefix that differs only in case.
        {"/home/ann/Documents", ".../My Documents", "My Documents"},
        {"/home/ann/documents/a.ztsx", "/home/.../a.ztsx", "/home/ann/documents/a.ztsx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortenToMyDocuments(c.path, docs), c.full) << c.path;
        EXPECT_EQ(ShortenPath(c.path, docs), c.shortened) << c.path;
    }
    EXPECT_EQ(ShortenToMyDocuments("/x/a", ""), "/x/a");  // no documents folder
}

TEST(FileUtils, NamesAndExtensions) {
    EXPECT_EQ(FileTitle("/a/b/run.v2.ztsx"), "run.v2");
    EXPECT_EQ(FileTitle("plain"), "plain");
    EXPECT_EQ(FileTitle("/a.b/c"), "c");
    EXPECT_EQ(ExtractFilePath("/a/b/c.x"), "/a/b/");
    EXPECT_EQ(ExtractFileExt("/a/b/c.tar.gz"), ".gz");
    EXPECT_EQ(ChangeFileExt("/a/b/c.ztsx", ".xlsx"), "/a/b/c.xlsx");
    EXPECT_EQ(ChangeFileExt("/a.d/c", ".xlsx"), "/a.d/c.xlsx");
}

TEST(FileUtils, FolderCreationAndSearch) {
    const fs::path dir = fs::temp_directory_path() / ("zelto-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string folder = (dir / "x" / "y").string() + "/";
    EXPECT_TRUE(ForceDir(folder));
    EXPECT_TRUE(ForceDir(folder));
    for (const char* n : {"b.plx", "a.PLX", "c.crx", ".hidden.plx"}) std::ofstream(folder + n) << "x";
    fs::create_directories(folder + "d.plx");  // a folder never matches
    std::vector<std::string> list = {"kept"};
    FindFiles(folder, "*.plx", list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", folder + "a.PLX", folder + "b.plx"}));
    FindFiles(folder, "*.none", list);
    EXPECT_EQ(list.size(), 3u);
    FindFiles(folder + "missing/", "*", list);
    EXPECT_EQ(list.size(), 3u);
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(ForceDir((dir / "file" / "sub").string()));
    EXPECT_FALSE(ForceDir(""));
    fs::remove_all(dir);
}

TEST(FileUtils, VersionText) {
    const ProgramVersion v = GetProgramVersion();
    EXPECT_EQ(v.text, std::to_string(v.numbers[0]) + "." + std::to_string(v.numbers[1]) + "." +
                          std::to_string(v.numbers[2]) + "." + std::to_string(v.numbers[3]));
}

// A file or folder may be written when the system lets the user write it, and never once no write
// permission bit is left, as `chmod a-w` leaves it, whoever runs the program, root too (whom the
// system's own check lets write anything). Each of the three write bits counts alike: a workbook
// only its group or only other users may write is written by root, by a user of its group or by
// any other user, as the system lets them; its owner is held to the owner's bits, as the system
// holds them. The tests run as root in CI: there the cases of another user run in a child process
// as "nobody", on files of root's, of root's with nobody's group, and of nobody's.
TEST(FileUtils, WriteRefusalHoldsEveryWriteBit) {
    os::testing::TTempFolder temp{"zelto_write"};
    const fs::path dir = temp.Path(), file = dir / "farm.xlsx", folder = dir / "out";
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);
    std::ofstream(file) << "x";
    fs::create_directory(folder);
    const bool root = ::geteuid() == 0;
    const int denied = EACCES;
    struct Own {
        const char* what;
        mode_t mode;
        bool isFolder;
        int asRoot, asOwner;  // what WriteRefusal gives root, and the owner who is not root
    };
    const Own own[] = {
        {"the owner's", 0644, false, 0, 0},
        {"the owner's alone, unreadable", 0200, false, 0, 0},
        {"the group's alone", 0464, false, 0, denied},
        {"other users' alone", 0446, false, 0, denied},
        {"the group's alone, nothing else", 0020, false, 0, denied},
        {"other users' alone, nothing else", 0002, false, 0, denied},
        {"no write bit (chmod a-w)", 0444, false, denied, denied},
        {"no bit at all", 0000, false, denied, denied},
        {"folder, the owner's", 0755, true, 0, 0},
        {"folder, the group's alone", 0575, true, 0, denied},
        {"folder, other users' alone", 0557, true, 0, denied},
        {"folder without a write bit", 0555, true, denied, denied},
    };
    for (const Own& c : own) {
        SCOPED_TRACE(c.what);
        const fs::path& p = c.isFolder ? folder : file;
        ASSERT_EQ(0, ::chmod(p.c_str(), c.mode));
        EXPECT_EQ(root ? c.asRoot : c.asOwner, WriteRefusal(p.string(), c.isFolder ? W_OK | X_OK : W_OK));
    }
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0755));
    if (!root) GTEST_SKIP() << "another user's files need root to make";

    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run as";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    ASSERT_NE(0u, gid) << "nobody's group is root's";
    struct Other {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool isFolder;
        int expected;  // for nobody
    };
    const Other other[] = {
        {"root's, other users may write", 0, 0, 0446, false, 0},
        {"root's, its group may write, nobody in it", 0, gid, 0464, false, 0},
        {"root's, its group may write, nobody not in it", 0, 0, 0464, false, denied},
        {"root's, the owner alone may write", 0, gid, 0644, false, denied},
        {"root's, no write bit", 0, gid, 0444, false, denied},
        {"nobody's own, its owner may not write though others may", uid, 0, 0446, false, denied},
        {"nobody's own, the owner may write", uid, 0, 0644, false, 0},
        {"root's folder, other users may write", 0, 0, 0757, true, 0},
        {"root's folder, its group may write, nobody in it", 0, gid, 0575, true, 0},
        {"root's folder, the owner alone may write", 0, gid, 0755, true, denied},
    };
    for (const Other& c : other) {
        SCOPED_TRACE(c.what);
        const fs::path& p = c.isFolder ? folder : file;
        ASSERT_EQ(0, ::chown(p.c_str(), c.owner, c.group));
        ASSERT_EQ(0, ::chmod(p.c_str(), c.mode));
        const std::optional<std::string> answer = os::testing::RunBounded([&] {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                ::setresuid(uid, uid, uid) != 0)
                return std::string("cannot become nobody");
            return std::to_string(WriteRefusal(p.string(), c.isFolder ? W_OK | X_OK : W_OK));
        });
        EXPECT_EQ(std::to_string(c.expected), answer.value_or("no answer"));
    }
}
