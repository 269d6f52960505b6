#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "platform/os/registry.h"
#include "platform/os/testing/bounded_child.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/rename_watch.h"
#include "platform/os/testing/temp_folder.h"

namespace fs = std::filesystem;
using os::ERegistryException;
using os::TRegDataType;
using os::TRegistry;

namespace {
class RegistryTest : public ::testing::Test {
protected:
    // A test may leave its folder read-only; the folder is removed all the same.
    void TearDown() override { fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add); }
    os::testing::TTempFolder folder_{"zelto-reg"};
    const fs::path dir_ = folder_.Path();
    const fs::path file_ = dir_ / "settings.reg";
};
}  // namespace

TEST_F(RegistryTest, EveryValueTypeRoundTripsThroughTheFile) {
    {
        TRegistry reg(file_);
        ASSERT_TRUE(reg.OpenKey("\\Software\\WFN\\Zelto", true));
        reg.WriteString("UserName", "Zoë \"quoted\" \\ back\nslash");
        reg.WriteString("Empty", "");
        reg.WriteInteger("MainFormLeft", -1);
        reg.WriteInteger("Big", std::numeric_limits<int32_t>::min());
        reg.WriteBool("MilkUnits_L", true);
        reg.WriteFloat("GrWidthSf1", 1.25);
        reg.WriteBinaryData("Blob", {0, 1, 255});
        ASSERT_TRUE(reg.OpenKey("LayoutSummary\\Layout0", true));
        reg.WriteInteger("gr_1_1", 7);
    }
    TRegistry reg(file_);
    EXPECT_FALSE(reg.Damaged());
    ASSERT_TRUE(reg.OpenKey("\\software\\wfn\\ZELTO", false));  // names match without case
    EXPECT_EQ(reg.ReadString("username"), "Zoë \"quoted\" \\ back\nslash");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(reg.ReadInteger("MainFormLeft"), -1);
    EXPECT_EQ(reg.ReadInteger("Big"), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(reg.ReadBool("MilkUnits_L"));
    EXPECT_EQ(reg.ReadFloat("GrWidthSf1"), 1.25);
    EXPECT_EQ(reg.ReadBinaryData("Blob"), (std::vector<uint8_t>{0, 1, 255}));
    EXPECT_EQ(reg.GetDataType("GrWidthSf1"), TRegDataType::rdBinary);
    EXPECT_EQ(reg.GetDataType("MainFormLeft"), TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"LayoutSummary"});  // case as created
    ASSERT_TRUE(reg.OpenKey("layoutsummary\\layout0", false));
    EXPECT_EQ(reg.ReadInteger("GR_1_1"), 7);
}

TEST_F(RegistryTest, WrongTypesAndMissingValues) {
    TRegistry reg(file_);
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("S", "12");
    reg.WriteInteger("I", 3);
    reg.WriteBinaryData("Short", {1, 2});
    EXPECT_EQ(reg.ReadString("Missing"), "");  // a missing string reads as empty
    struct Case {
        const char* name;
        int kind;
    };  // 0 integer, 1 float, 2 string
    const Case raising[] = {{"Missing", 0}, {"S", 0}, {"Missing", 1}, {"I", 1}, {"Short", 1}, {"I", 2}};
    for (const Case& c : raising) {
        try {
            if (c.kind == 0)
                reg.ReadInteger(c.name);
            else if (c.kind == 1)
                reg.ReadFloat(c.name);
            else
                reg.ReadString(c.name);
            ADD_FAILURE() << c.name << " " << c.kind;
        } catch (const ERegistryException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + c.name + "'");
        }
    }
    EXPECT_FALSE(reg.OpenKey("\\Nowhere", false));
    EXPECT_FALSE(reg.KeyExists("\\Nowhere"));
}

TEST_F(RegistryTest, DeleteKeyTakesSubkeysAndClosesIt) {
    TRegistry reg(file_);
    ASSERT_TRUE(reg.OpenKey("\\A\\LayoutSummary\\Layout0", true));
    reg.WriteString("Name", "x");
    ASSERT_TRUE(reg.OpenKey("\\A", false));
    reg.WriteInteger("Keep", 1);
    EXPECT_TRUE(reg.DeleteKey("LayoutSummary"));
    EXPECT_FALSE(reg.DeleteKey("LayoutSummary"));
    EXPECT_EQ(reg.ReadInteger("Keep"), 1);
    TRegistry again(file_);
    EXPECT_FALSE(again.KeyExists("\\A\\LayoutSummary\\Layout0"));
    EXPECT_TRUE(again.KeyExists("\\A"));
}

TEST_F(RegistryTest, DamagedFileReadsEmptyAndIsNeverOverwritten) {
    const std::string garbage = "ZeltoSettings 1\n[\"A\"]\ni \"x\" 12\n";  // an integer of one byte
    std::ofstream(file_) << garbage;
    TRegistry reg(file_);
    EXPECT_TRUE(reg.Damaged());
    EXPECT_FALSE(reg.KeyExists("\\A"));
    EXPECT_TRUE(reg.OpenKey("\\A", true));  // usable in memory for this run
    EXPECT_THROW(reg.WriteInteger("x", 1), ERegistryException);
    reg.BeginUpdate();
    reg.WriteInteger("y", 1);
    EXPECT_THROW(reg.EndUpdate(), ERegistryException);
    std::ifstream in(file_);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), garbage);
}

// A settings file that is a FIFO, a folder or a device is not opened (a FIFO would wait for a
// writer for ever) and is never replaced: it reads as damaged, saying what it is. In a child
// process with a deadline, so a wait fails the test instead of stopping the run.
TEST_F(RegistryTest, FileThatIsNotARegularFileIsNeitherOpenedNorReplaced) {
    ASSERT_EQ(0, ::mkfifo(file_.c_str(), 0600));
    fs::create_directories(dir_ / "folder.reg");
    const struct {
        fs::path path;
        std::string problem;
    } cases[] = {{file_, "it is a FIFO, not a regular file"},
                 {dir_ / "folder.reg", "it is a folder, not a regular file"},
                 {"/dev/zero", "it is a character device, not a regular file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> answer = os::testing::RunBounded(
            [&] {
                TRegistry reg(c.path);
                std::string seen = reg.Damaged() ? reg.Problem() : "not damaged";
                reg.OpenKey("\\A", true);
                try {
                    reg.WriteInteger("x", 1);
                    seen += "; written";
                } catch (const ERegistryException&) {
                }
                return seen;
            },
            10);
        EXPECT_EQ(c.problem, answer.value_or(""));
    }
    struct stat st {};
    ASSERT_EQ(0, ::stat(file_.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Past a bound (a line of more than a megabyte, a key nested deeper than 512 levels, a file of
// more than 8 MiB or of more than 262,144 keys and values) the file is damaged with the line and
// the bound; a file of many keys and values reads in time that
// follows its size (names are found through indexes, not by comparing each with all before it).
TEST_F(RegistryTest, BoundsAndLargeFiles) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Problem;
    };
    std::string deep = "[\"";
    for (int i = 0; i < 600; ++i) deep += i ? "\\\\k" : "k";
    deep += "\"]";
    const TCase cases[] = {
        {"a line of two megabytes",
         "ZeltoSettings 1\n[\"A\"]\ns \"v\" \"" + std::string(2 << 20, 'x') + "\"\n",
         "line 3: longer than 1048576 characters"},
        {"a key 600 levels deep", "ZeltoSettings 1\n" + deep + "\n",
         "line 2: a key 600 levels deep; at most 512"},
        {"a value named twice, ignoring case", "ZeltoSettings 1\n[\"A\"]\ns \"v\" \"1\"\ns \"V\" \"2\"\n",
         "line 4: a value named twice in its key"},
        {"not a settings file", "Settings\n", "line 1 is not \"ZeltoSettings 1\""},
        {"a file of nine megabytes",
         [] {
             std::string text = "ZeltoSettings 1\n[\"A\"]\n";
             for (int i = 0; i < 9; ++i)
                 text += "s \"v" + std::to_string(i) + "\" \"" + std::string(1000000, 'x') + "\"\n";
             return text;
         }(),
         "line 11: the file is larger than 8388608 bytes"},
        {"more keys and values than a settings file holds",
         [] {
             std::string text = "ZeltoSettings 1\n";
             for (int i = 0; i < 300000; ++i) text += "[\"k" + std::to_string(i) + "\"]\n";
             return text;
         }(),
         "line 262146: more than 262144 keys and values"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.Text;
        TRegistry reg(file_);
        EXPECT_TRUE(reg.Damaged());
        EXPECT_EQ(reg.Problem(), c.Problem);
    }
    std::ostringstream many;
    many << "ZeltoSettings 1\n[\"Values\"]\n";
    for (int i = 0; i < 200000; ++i) many << "s \"v" << i << "\" \"x\"\n";
    for (int i = 0; i < 50000; ++i) many << "[\"Keys\\\\k" << i << "\"]\n";
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << many.str();
    TRegistry reg(file_);
    EXPECT_FALSE(reg.Damaged()) << reg.Problem();
    ASSERT_TRUE(reg.OpenKey("\\Values", false));
    EXPECT_EQ(reg.ReadString("V199999"), "x");
    EXPECT_EQ(reg.GetValueNames().size(), 200000u);
    ASSERT_TRUE(reg.OpenKey("\\Keys", false));
    EXPECT_EQ(reg.GetKeyNames().size(), 50000u);
}

// A write that fails raises, whether the value is written at once or at the end of an update.
TEST_F(RegistryTest, ReadOnlyFolderIsReported) {
    fs::path file = file_;
    if (::geteuid() == 0) {
        // root writes through permission bits; make the target path a directory instead so the
        // rename over it fails the same way.
        file = dir_ / "blocked" / "settings.reg";
        fs::create_directories(file / "inside");
    } else {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    }
    TRegistry reg(file);
    ASSERT_TRUE(reg.OpenKey("\\A", true));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    reg.BeginUpdate();
    reg.WriteString("x", "y");
    EXPECT_THROW(reg.EndUpdate(), ERegistryException);
}

// Each change outside an update rewrites the file; inside one (nested or not) the changes stay in
// memory and the outermost end writes the file once. An update ended without changes writes
// nothing, and one never ended leaves the file as it was: a save cut short is not half kept.
TEST_F(RegistryTest, AnUpdateWritesTheFileOnceAtItsEnd) {
    const auto content = [this] {
        std::stringstream text;
        text << std::ifstream(file_, std::ios::binary).rdbuf();
        return text.str();
    };
    os::testing::TRenameWatch watch(dir_);
    TRegistry reg(file_);
    ASSERT_TRUE(reg.OpenKey("\\A", true));
    reg.WriteInteger("Before", 1);
    EXPECT_EQ(watch.Count("settings.reg"), 2);
    const std::string before = content();

    reg.BeginUpdate();
    EXPECT_TRUE(reg.DeleteKey("\\A"));
    ASSERT_TRUE(reg.OpenKey("\\A\\LayoutSummary", true));
    for (int i = 0; i < 1000; ++i) reg.WriteInteger("v" + std::to_string(i), i);
    reg.BeginUpdate();
    reg.WriteString("Name", "inner");
    EXPECT_TRUE(reg.DeleteValue("v0"));
    reg.EndUpdate();
    EXPECT_EQ(watch.Count("settings.reg"), 0);
    EXPECT_TRUE(content() == before) << "the file changed inside the update";
    reg.EndUpdate();
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    {
        TRegistry again(file_);
        EXPECT_FALSE(again.KeyExists("\\A\\Before"));
        ASSERT_TRUE(again.OpenKey("\\A", false));
        EXPECT_FALSE(again.ValueExists("Before"));
        ASSERT_TRUE(again.OpenKey("LayoutSummary", false));
        EXPECT_EQ(again.ReadString("Name"), "inner");
        EXPECT_FALSE(again.ValueExists("v0"));
        EXPECT_EQ(again.ReadInteger("v999"), 999);
        EXPECT_EQ(again.GetValueNames().size(), 1000u);
    }

    reg.BeginUpdate();
    reg.EndUpdate();
    const std::string saved = content();
    {
        TRegistry cut(file_);
        cut.BeginUpdate();
        ASSERT_TRUE(cut.OpenKey("\\A", true));
        cut.WriteInteger("Lost", 1);
    }
    EXPECT_EQ(watch.Count("settings.reg"), 0);
    EXPECT_TRUE(content() == saved) << "an update never ended changed the file";
}

// A save replaces the settings file and nothing else, and leaves it as the user made it: a link to
// a copy kept with the user's dotfiles stays a link and the copy takes the values (also a copy not
// made yet), a private file stays private, and a file or a link someone left at the temporary's
// name is neither written, followed nor renamed over the settings.
TEST_F(RegistryTest, ASaveReplacesTheSettingsFileOnlyAndKeepsItsLinkAndPermissions) {
    const fs::path tmp = dir_ / ("settings.reg.tmp" + std::to_string(::getpid()));
    const fs::path other = dir_ / "other.txt";
    const fs::path copy = dir_ / "dotfiles" / "zelto.reg";
    const auto text = [](const fs::path& f) {
        std::stringstream content;
        content << std::ifstream(f, std::ios::binary).rdbuf();
        return content.str();
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::path written;  // the file that takes the settings
    };
    const auto umasked = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<fs::perms>(0644 & ~mask);
    }();
    const Case cases[] = {
        {"a link to a copy",
         [&] {
             fs::create_directories(copy.parent_path());
             std::ofstream(copy) << "ZeltoSettings 1\n";
             fs::create_symlink("dotfiles/zelto.reg", file_);
         },
         copy},
        {"a link to a copy not made yet",
         [&] {
             fs::create_directories(copy.parent_path());
             fs::create_symlink(copy, file_);
         },
         copy},
        {"a private file",
         [&] {
             std::ofstream(file_) << "ZeltoSettings 1\n";
             fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
         },
         file_},
        {"a file at the temporary's name", [&] { std::ofstream(tmp) << "someone's"; }, file_},
        {"a link at the temporary's name",
         [&] {
             std::ofstream(other) << "someone's";
             fs::create_symlink(other, tmp);
         },
         file_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& f : {file_, tmp, other}) fs::remove(f);
        fs::remove_all(copy.parent_path());
        c.make();
        const auto kind = fs::symlink_status(file_).type();
        const auto tmpKind = fs::symlink_status(tmp).type();
        // A file keeps its permissions; a new one is made as the user's files are.
        const fs::perms mode =
            fs::exists(c.written) ? fs::status(c.written).permissions() & fs::perms::all : umasked;
        {
            TRegistry reg(file_);
            ASSERT_TRUE(reg.OpenKey("\\A", true));
            reg.WriteString("x", "kept");
        }
        EXPECT_NE(std::string::npos, text(c.written).find("\"x\" \"kept\"")) << text(c.written);
        EXPECT_EQ(mode, fs::status(c.written).permissions() & fs::perms::all);
        if (kind != fs::file_type::not_found) {
            EXPECT_EQ(kind, fs::symlink_status(file_).type());
        }
        EXPECT_EQ(tmpKind, fs::symlink_status(tmp).type());
        if (tmpKind == fs::file_type::regular) {
            EXPECT_EQ("someone's", text(tmp));
        }
        if (fs::exists(other)) {
            EXPECT_EQ("someone's", text(other));
        }
        std::size_t left = 0;
        for (const auto& entry : fs::directory_iterator(dir_))
            left += entry.path().filename().string().rfind("settings.reg.tmp", 0) == 0;
        EXPECT_EQ(tmpKind == fs::file_type::not_found ? 0u : 1u, left) << "a temporary was left";
    }
}

// Opening the settings makes the keys the program reads in memory: a new file is made with them,
// but a file already there is not rewritten for an empty key (only a value changes it).
TEST_F(RegistryTest, ACreatedKeyIsKeptOnDiskAtOnce) {
    os::testing::TRenameWatch watch(dir_);
    {
        TRegistry reg(file_);
        ASSERT_TRUE(reg.OpenKey("\\Software\\WFN\\Zelto", true));
    }
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    EXPECT_TRUE(TRegistry(file_).KeyExists("\\Software\\WFN\\Zelto"));
    // An existing file gains the key too; opening a key it holds writes nothing.
    std::ofstream(file_, std::ios::trunc) << "ZeltoSettings 1\n";
    watch.Count("settings.reg");
    {
        TRegistry reg(file_);
        ASSERT_TRUE(reg.OpenKey("\\Software\\WFN\\Zelto\\MRU Items", true));
    }
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    EXPECT_TRUE(TRegistry(file_).KeyExists("\\Software\\WFN\\Zelto\\MRU Items"));
    {
        TRegistry reg(file_);
        ASSERT_TRUE(reg.OpenKey("\\Software\\WFN\\Zelto\\MRU Items", true));
    }
    EXPECT_EQ(watch.Count("settings.reg"), 0);
}

TEST(RegistryFile, DefaultLocationFollowsTheEnvironment) {
    const char* home = std::getenv("HOME");
    const std::optional<std::string> homeBefore = home ? std::optional<std::string>(home) : std::nullopt;
    {
        os::testing::TSavedEnvironment saved{"ZELTO_SETTINGS_FILE", "XDG_CONFIG_HOME", "HOME"};
        ::setenv("ZELTO_SETTINGS_FILE", "/tmp/x/settings.reg", 1);
        EXPECT_EQ(os::DefaultSettingsFile(), fs::path("/tmp/x/settings.reg"));
        ::unsetenv("ZELTO_SETTINGS_FILE");
        ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
        EXPECT_EQ(os::DefaultSettingsFile(), fs::path("/cfg/WFN/Zelto/settings.reg"));
        ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", "/home/u", 1);
        EXPECT_EQ(os::DefaultSettingsFile(), fs::path("/home/u/.config/WFN/Zelto/settings.reg"));
    }
    // The tests after this one in the process see the caller's home again.
    home = std::getenv("HOME");
    EXPECT_EQ(home ? std::optional<std::string>(home) : std::nullopt, homeBefore);
}
