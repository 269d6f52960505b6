/*
 * Checks the folder lookups against a temporary home and the build's version numbers against 0.1.
 * The fixture saves the variables, clears or replaces them, and each folder test then changes
 * files and variables step by step. The steps within a test depend on each other: a later
 * expectation relies on the folders and files left by the earlier ones.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/os/testing/environment.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/os/user_folders.h"

namespace fs = std::filesystem;

namespace {
// Runs a test body with a private home and no XDG variables, restoring the environment after.
class FoldersTest : public ::testing::Test {
protected:
    // Runs after the members are constructed, so environment_ has been built before the first
    // variable changes.
    void SetUp() override {
        for (const char* v : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) ::unsetenv(v);
        ::setenv("HOME", home_.c_str(), 1);
    }
    os::testing::TSavedEnvironment environment_{"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME",
                                                "XDG_DATA_HOME"};
    os::testing::TTempFolder folder_{"zelto-home"};
    // Declared after folder_, whose path it reads while the fixture is constructed.
    const fs::path home_ = folder_.Path();
};
}  // namespace

TEST_F(FoldersTest, DocumentsFolderSources) {
    EXPECT_EQ(os::DocumentsFolder(), "");  // none yet, and it is not created
    EXPECT_FALSE(fs::exists(home_ / "Documents"));
    fs::create_directories(home_ / "Documents");
    EXPECT_EQ(os::DocumentsFolder(), (home_ / "Documents").string());
    fs::create_directories(home_ / ".config");
    // The temporary stream closes at the end of the statement, so the entry is on disk before the
    // next lookup.
    std::ofstream(home_ / ".config" / "user-dirs.dirs")
        << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    // Dokumente was not created: an entry from the file is returned without a check that it
    // exists.
    EXPECT_EQ(os::DocumentsFolder(), (home_ / "Dokumente").string());
    std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
    EXPECT_EQ(os::DocumentsFolder(), (home_ / "Documents").string());
    ::setenv("XDG_DOCUMENTS_DIR", "/data/docs/", 1);
    EXPECT_EQ(os::DocumentsFolder(), "/data/docs");
}

TEST_F(FoldersTest, RoamingDataAndUser) {
    EXPECT_EQ(os::RoamingAppDataFolder(), (home_ / ".local" / "share").string());
    ::setenv("XDG_DATA_HOME", "/var/lib/u/", 1);
    EXPECT_EQ(os::RoamingAppDataFolder(), "/var/lib/u");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative path counts as unset.
    EXPECT_EQ(os::RoamingAppDataFolder(), (home_ / ".local" / "share").string());
    EXPECT_FALSE(os::CurrentUserName().empty());
}

TEST(ProgramVersion, ComesFromTheBuild) {
    const auto v = os::ProgramVersionNumbers();
    for (int n : v) EXPECT_GE(n, 0);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
}
