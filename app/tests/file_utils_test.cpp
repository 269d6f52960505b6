#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/file_utils.h"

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
