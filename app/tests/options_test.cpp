#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "platform/os/registry.h"
#include "platform/os/testing/bounded_child.h"
#include "platform/os/testing/rename_watch.h"
#include "platform/os/testing/temp_folder.h"

using namespace app;
namespace fs = std::filesystem;

namespace {
// Each test gets its own data folder (the user folder lives below it) and settings file.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "data");
        const char* old = std::getenv("XDG_DATA_HOME");
        oldData_ = old ? old : "";
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        regFile_ = (root_ / "settings.reg").string();
    }
    void TearDown() override {
        if (oldData_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    }
    std::unique_ptr<TZTFrmOptions> Make(int edition = 0) {
        auto o =
            std::make_unique<TZTFrmOptions>(edition, [this](const std::string& m) { errors_.push_back(m); });
        o->SetRegistryFile(regFile_);
        o->SetDocumentsFolder((root_ / "docs").string());
        return o;
    }
    std::string UserFolder() const { return (root_ / "data" / "WFN" / "Zelto").string() + "/"; }
    os::testing::TTempFolder folder_{"zelto-opt"};
    const fs::path root_ = folder_.Path();
    std::string oldData_, regFile_;
    std::vector<std::string> errors_;
};
}  // namespace

TEST_F(OptionsTest, EmptyStoreKeepsEveryDefault) {
    auto o = Make();
    o->ReadFromReg();
    EXPECT_EQ(o->ProgNameFull, "Zelto");
    EXPECT_EQ(o->RegKey, "\\Software\\WFN\\Zelto");
    EXPECT_EQ(o->UserFilePath, UserFolder());
    EXPECT_TRUE(fs::is_directory(o->UserFilePath));
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(o->MainFormLeft, -1);
    EXPECT_EQ(o->GetGrTitleFontSize(2), 10);
    EXPECT_EQ(o->GetGrLegendFontSize(1), 9);
    EXPECT_EQ(o->GetGrLineWd(2), 2);
    EXPECT_FLOAT_EQ(o->GetGrWidthSf(1), 1.0f);
    EXPECT_TRUE(o->MilkUnits_L);
    EXPECT_FALSE(o->ShowBal);
    EXPECT_EQ(o->GetLC(1), 0x338033u);  // (51, 128, 51) with blue in the high byte
    EXPECT_EQ(o->GetLC(5), 0xFFCC00u);  // (0, 204, 255)
    EXPECT_EQ(o->GetLayout_count(), 1);
    EXPECT_EQ(o->GetCurrentLayout().Name, "Cut trial");
    EXPECT_EQ(o->ClimateFileConfig.Params.ClimateWS, "Site");
    EXPECT_EQ(o->ClimateFileConfig.Params.col_RS, 5);
    ASSERT_EQ(o->mru_FileList.size(), 10u);
    ASSERT_EQ(o->mru_FileNameList.size(), 10u);
    for (const auto& f : o->mru_FileList) EXPECT_EQ(f, "");
    // The read creates the edition key.
    os::TRegistry reg(regFile_);
    EXPECT_TRUE(reg.KeyExists("\\Software\\WFN\\Zelto"));
}

// A settings file that does not read is named with its fault for the program to show; the
// defaults stand in and the file stays as it was, also after the options are saved.
TEST_F(OptionsTest, UnreadableSettingsFileIsNamedWithItsFaultAndKept) {
    const std::string damaged = "ZeltoSettings 1\n[\\Software\n";
    std::ofstream(regFile_, std::ios::binary) << damaged;
    auto o = Make();
    o->ReadFromReg();
    EXPECT_EQ("Settings file " + regFile_ +
                  " not read (line 2: not a key): the defaults are used and the file is left as it is",
              o->SettingsProblem());
    EXPECT_EQ(-1, o->MainFormLeft);
    o->MainFormLeft = 7;
    EXPECT_THROW(o->SaveToReg(), os::ERegistryException);
    std::stringstream kept;
    kept << std::ifstream(regFile_, std::ios::binary).rdbuf();
    EXPECT_EQ(damaged, kept.str());

    // Mended, the file reads and the problem is gone.
    std::ofstream(regFile_, std::ios::binary) << "ZeltoSettings 1\n";
    o->ReadFromReg();
    EXPECT_EQ("", o->SettingsProblem());
}

// A settings file past its bounds (megabytes, hundreds of thousands of values), or one whose read
// fails (here: no folder to find it in), is told with why; the defaults stand in and the file is
// left as it is. Each read runs in a child process, so that a read that takes all memory or ends
// the program fails the test alone.
TEST_F(OptionsTest, SettingsPastTheirBoundsOrFailingToReadLeaveTheDefaults) {
    const std::string head =
        "ZeltoSettings 1\n[\"\\\\Software\\\\WFN\\\\Zelto\"]\ni \"MainFormLeft\" 07000000\n";
    const auto values = [&](int count, std::size_t length) {
        std::string text = head;
        for (int i = 0; i < count; ++i)
            text += "s \"v" + std::to_string(i) + "\" \"" + std::string(length, 'x') + "\"\n";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        bool nowhere;  // no home, configuration or temporary folder to find the file in
        std::string why;
    };
    const Case cases[] = {
        {"larger than 8 MiB", values(9, 1000000), false, "line 12: the file is larger than 8388608 bytes"},
        {"too many values", values(270000, 0), false, "line 262146: more than 262144 keys and values"},
        {"nowhere to find it", head, true, "filesystem error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(regFile_, std::ios::binary | std::ios::trunc) << c.text;
        const std::optional<std::string> answer = os::testing::RunBounded(
            [&] {
                auto o = Make();
                if (c.nowhere) {
                    o->SetRegistryFile("");
                    for (const char* name : {"ZELTO_SETTINGS_FILE", "XDG_CONFIG_HOME", "HOME"})
                        ::unsetenv(name);
                    ::setenv("TMPDIR", "/nonexistent-zelto-folder", 1);
                }
                o->ReadFromReg();
                return o->SettingsProblem() + " | " + std::to_string(o->MainFormLeft);
            },
            60);
        const std::string start = "Settings file " + (c.nowhere ? "" : regFile_ + " ") + "not read (" + c.why,
                          end = "): the defaults are used and the file is left as it is | -1";
        const std::string told = answer.value_or("no answer");
        EXPECT_EQ(start, told.substr(0, start.size()));
        EXPECT_EQ(end, told.substr(told.size() - std::min(told.size(), end.size())));
        std::stringstream kept;
        kept << std::ifstream(regFile_, std::ios::binary).rdbuf();
        EXPECT_TRUE(kept.str() == c.text) << "the settings file changed";
    }
}

// The Info sheet's cell takes "Username: " and 32,757 UTF-16 units, as a workbook counts them (a
// byte that is not text is one unit there, a character beyond the Basic Multilingual Plane two): a
// longer UserName is cut to whole characters, with a note; one that fits is kept as it is.
TEST_F(OptionsTest, UserNameTooLongForTheInfoSheetIsCutWithANote) {
    struct Case {
        const char* name;
        std::string stored;
        std::string read;
        std::string note;
    };
    const auto repeat = [](const char* character, int times) {
        std::string r;
        for (int i = 0; i < times; ++i) r += character;
        return r;
    };
    const char* const grin = "\xF0\x9F\x98\x80";  // U+1F600, two units of UTF-16
    const std::string fits(32757, 'a');
    const auto note = [&](int chars, int units, int kept) {
        return "Settings file " + regFile_ + ": UserName is " + std::to_string(chars) + " characters, " +
               std::to_string(units) +
               " units of UTF-16 as a workbook's cell counts them, more than its Info sheet takes (32757); "
               "its first " +
               std::to_string(kept) + " characters are used";
    };
    const Case cases[] = {
        {"fits", fits, fits, ""},
        {"one character more", fits + "b", fits, note(32758, 32758, 32757)},
        {"two-byte characters", repeat("\xC3\xA9", 32759), repeat("\xC3\xA9", 32757),
         note(32759, 32759, 32757)},
        {"bytes that are not text", std::string(40000, '\xFF'), repeat("\xEF\xBF\xBD", 32757),
         note(40000, 40000, 32757)},
        // 20,000 emoji are 40,000 units; the last whole one within 32,757 units ends at 32,756.
        {"four-byte characters", repeat(grin, 20000), repeat(grin, 16378), note(20000, 40000, 16378)},
        {"four-byte characters that fill the cell", "a" + repeat(grin, 16378), "a" + repeat(grin, 16378), ""},
        {"four-byte characters past the cell by two units", "a" + repeat(grin, 16379),
         "a" + repeat(grin, 16378), note(16380, 32759, 16379)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::error_code ec;
            fs::remove(regFile_, ec);
            os::TRegistry reg(regFile_);
            reg.OpenKey("\\Software\\WFN\\Zelto", true);
            reg.WriteString("UserName", c.stored);
        }
        auto o = Make();
        o->ReadFromReg();
        EXPECT_TRUE(o->UserName == c.read) << o->UserName.size();
        EXPECT_EQ(c.note, o->SettingsProblem());
    }
}

TEST_F(OptionsTest, StoredValuesAndTheTwoGraphRounds) {
    {
        os::TRegistry reg(regFile_);
        reg.OpenKey("\\Software\\WFN\\Zelto", true);
        reg.WriteString("UserName", "Ann");
        reg.WriteInteger("MainFormTop", 40);
        reg.WriteString("MainFormLeft", "not an integer");  // wrong type: default kept
        reg.WriteInteger("GrTitleFontSize2", 14);
        reg.WriteFloat("GrWidthSf1", 1.5);
        reg.WriteFloat("GrHeightSf2", 0.75);
        reg.WriteBool("ShowBal", true);
        reg.WriteBool("MilkUnits_L", false);
        reg.OpenKey("\\Software\\WFN\\Zelto\\Climate file", true);
        reg.WriteString("Climate worksheet", "");
        reg.WriteInteger("Column: rain", 9);
        reg.WriteBool("VP kPa", true);
    }
    auto o = Make();
    o->ReadFromReg();
    EXPECT_EQ(o->UserName, "Ann");
    EXPECT_EQ(o->MainFormTop, 40);
    EXPECT_EQ(o->MainFormLeft, -1);
    EXPECT_EQ(o->GetGrTitleFontSize(1), 10);
    EXPECT_EQ(o->GetGrTitleFontSize(2), 14);
    EXPECT_FLOAT_EQ(o->GetGrWidthSf(1), 1.5f);
    EXPECT_FLOAT_EQ(o->GetGrHeightSf(2), 0.75f);
    EXPECT_TRUE(o->ShowBal);
    EXPECT_FALSE(o->MilkUnits_L);
    EXPECT_EQ(o->ClimateFileConfig.Params.ClimateWS, "Site");  // an empty name reads as "Site"
    EXPECT_EQ(o->ClimateFileConfig.Params.col_rain, 9);
    EXPECT_EQ(o->ClimateFileConfig.Params.col_dt, 1);
    EXPECT_TRUE(o->ClimateFileConfig.Params.vp_kPa);

    // Assign takes widths from widths and heights from heights.
    auto copy = Make(1);
    copy->Assign(*o);
    EXPECT_FLOAT_EQ(copy->GetGrWidthSf(1), 1.5f);
    EXPECT_FLOAT_EQ(copy->GetGrHeightSf(1), 1.0f);
    EXPECT_FLOAT_EQ(copy->GetGrHeightSf(2), 0.75f);
    EXPECT_EQ(copy->UserName, "Ann");
    EXPECT_EQ(copy->ModelNo, 0);
}

// A stored scale factor the graphs cannot use is refused like a mistyped one: the default stays.
TEST_F(OptionsTest, ScaleFactorsOutsideTheSingleRangeKeepTheDefault) {
    const double refused[] = {1e300, -1e39, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double stored : refused) {
        {
            os::TRegistry reg(regFile_);
            reg.OpenKey("\\Software\\WFN\\Zelto", true);
            reg.WriteFloat("GrWidthSf1", stored);
            reg.WriteFloat("GrHeightSf2", stored);
            reg.WriteFloat("GrHeightSf1", 2.5);
        }
        auto o = Make();
        o->ReadFromReg();
        EXPECT_EQ(o->GetGrWidthSf(1), 1.0f) << stored;
        EXPECT_EQ(o->GetGrHeightSf(2), 1.0f) << stored;
        EXPECT_EQ(o->GetGrHeightSf(1), 2.5f) << stored;
    }
}

// Whatever the stored count, reading the settings leaves the file as it was: a count of 0 (or
// below) with saved layouts under it gives this run one "Cut trial" and keeps those layouts.
TEST_F(OptionsTest, LayoutCountsFromTheStore) {
    struct Case {
        int count;
        int current;
        int expectCount;
        int expectCurrent;
        bool layoutsRead;  // the saved layouts are this run's (else one "Cut trial")
    };
    const Case cases[] = {
        {0, 0, 1, 0, false},   // a zero count leaves one "Cut trial"
        {-5, 2, 1, 0, false},  // a negative count is taken as zero
        {3, 7, 3, 2, true},    // a current index past the end is brought into range
        {3, -1, 3, 0, true},  {5000, 0, TZTFrmOptions::kMaxLayouts, 0, true},
    };
    const auto text = [this] {
        std::ifstream in(regFile_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    for (const Case& c : cases) {
        fs::remove(regFile_);
        {
            os::TRegistry reg(regFile_);
            reg.OpenKey("\\Software\\WFN\\Zelto\\LayoutSummary", true);
            reg.WriteInteger("Layout_count", c.count);
            reg.WriteInteger("Layout_current", c.current);
            reg.OpenKey("\\Software\\WFN\\Zelto\\LayoutSummary\\Layout0", true);
            reg.WriteString("Name", "Grazing");
            reg.WriteInteger("gr_2_3", 11);
        }
        const std::string saved = text();
        auto o = Make();
        o->ReadFromReg();
        EXPECT_EQ(o->GetLayout_count(), c.expectCount) << c.count;
        EXPECT_EQ(o->GetLayout_current(), c.expectCurrent) << c.count;
        EXPECT_EQ(o->GetLayout(0).Name, c.layoutsRead ? "Grazing" : "Cut trial") << c.count;
        EXPECT_EQ(o->GetLayout(0).Getgr_id(2, 3), c.layoutsRead ? 11 : 0);
        EXPECT_EQ(saved, text()) << c.count;
        os::TRegistry reg(regFile_);
        EXPECT_TRUE(reg.KeyExists("\\Software\\WFN\\Zelto\\LayoutSummary\\Layout0")) << c.count;
    }
}

TEST_F(OptionsTest, DeleteCurrentLayoutShiftsAndRewrites) {
    auto o = Make();
    o->ReadFromReg();
    o->GetLayout(0).Name = "A";
    TZTFrmLayout b, c;
    b.Init();
    b.Name = "B";
    c.Init();
    c.Name = "C";
    c.Setgr_id(3, 1, 2);
    o->AddLayout(b);
    o->AddLayout(c);
    EXPECT_EQ(o->GetLayout_current(), 2);
    o->SetLayout_current(1);
    o->DeleteCurrentLayout();
    ASSERT_EQ(o->GetLayout_count(), 2);
    EXPECT_EQ(o->GetLayout(0).Name, "A");
    EXPECT_EQ(o->GetLayout(1).Name, "C");
    EXPECT_EQ(o->GetLayout(1).Getgr_id(1, 2), 3);
    EXPECT_EQ(o->GetLayout_current(), 0);
    auto again = Make();
    again->ReadFromReg();
    ASSERT_EQ(again->GetLayout_count(), 2);
    EXPECT_EQ(again->GetLayout(1).Name, "C");
    // One layout: nothing to delete.
    auto single = Make(2);
    single->DeleteCurrentLayout();
    EXPECT_EQ(single->GetLayout_count(), 1);
    EXPECT_THROW(o->GetLayout(2), rtl::EListError);
}

// A store declaring many layouts is saved with one write of the file (ten values a layout would
// otherwise rewrite a growing file after each value: a thousand layouts took minutes).
TEST_F(OptionsTest, SaveWritesTheFileOnce) {
    {
        os::TRegistry reg(regFile_);
        ASSERT_TRUE(reg.OpenKey("\\Software\\WFN\\Zelto\\LayoutSummary", true));
        reg.WriteInteger("Layout_count", 100);
        reg.WriteInteger("Layout_current", 99);
        ASSERT_TRUE(reg.OpenKey("Layout42", true));
        reg.WriteString("Name", "Forty-two");
    }
    auto o = Make();
    o->ReadFromReg();
    ASSERT_EQ(o->GetLayout_count(), 100);
    os::testing::TRenameWatch watch(root_);
    o->SaveToReg();
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    o->SaveClimateFileConfig();
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    auto again = Make();
    again->ReadFromReg();
    ASSERT_EQ(again->GetLayout_count(), 100);
    EXPECT_EQ(again->GetLayout_current(), 99);
    EXPECT_EQ(again->GetLayout(42).Name, "Forty-two");
    EXPECT_EQ(again->GetLayout(99).Name, "Cut trial");
}

TEST_F(OptionsTest, EditionsAndAnimalTypes) {
    struct Case {
        int edition;
        int used;
        const char* full;
        int sysNo;
        int typeShift;
    };
    const Case cases[] = {{0, 0, "Zelto", 3, 0},
                          {1, 1, "KRT Pasture Model", 2, 0},
                          {2, 2, "Harvello", 1, 2},
                          {7, 0, "Zelto", 3, 0},
                          {-1, 0, "Zelto", 3, 0}};
    for (const Case& c : cases) {
        auto o = Make(c.edition);
        EXPECT_EQ(o->ModelNo, c.used);
        EXPECT_EQ(o->ProgNameFull, c.full);
        EXPECT_EQ(o->GetAnimalSysNo(), c.sysNo);
        EXPECT_EQ(o->GetAnimalTypeModel(1), 1 + c.typeShift);
        EXPECT_EQ(o->GetAnimalTypeFrm(o->GetAnimalTypeModel(1)), 1);
        EXPECT_EQ(o->UserFilePath, UserFolder());  // the same folder for every edition
    }
}

TEST_F(OptionsTest, UserParameterFiles) {
    fs::create_directories(UserFolder());
    for (const char* n : {"b.pdkx", "A.pdkx", "paddock.PDKX", "x.plx", "y.crx"})
        std::ofstream(UserFolder() + n) << "x";
    auto o = Make();
    EXPECT_EQ(o->GetPlantKind(), 1);
    EXPECT_EQ(o->UserPlantFileNames(), std::vector<std::string>{UserFolder() + "y.crx"});
    ASSERT_EQ(o->UserPdkFileNames().size(), 3u);
    EXPECT_EQ(o->UserPdkFileNames()[0], UserFolder() + "A.pdkx");
    EXPECT_EQ(o->UserPdkFileNames()[1], UserFolder() + "b.pdkx");
    EXPECT_EQ(o->GetFullPdkFileName("*init"), UserFolder() + "init.pdkx");
    EXPECT_EQ(o->GetFullPdkFileName("init"), UserFolder() + "init.pdkx");
    EXPECT_EQ(o->GetPdkFileID("PADDOCK"), 2);
    EXPECT_EQ(o->GetPdkFileID("a"), 0);
    EXPECT_EQ(o->GetPdkFileID("none"), -1);
    o->SetPlantKind(0);
    EXPECT_EQ(o->UserPlantFileNames(), std::vector<std::string>{UserFolder() + "x.plx"});
    EXPECT_EQ(o->GetFullPlantFileName("rye"), UserFolder() + "rye.plx");
    o->RemoveUserPdkFile(0);
    EXPECT_FALSE(fs::exists(UserFolder() + "A.pdkx"));
    EXPECT_EQ(o->UserPdkFileNames().size(), 2u);
    o->RemoveUserPdkFile(10);  // out of range: nothing happens
    EXPECT_EQ(o->UserPdkFileNames().size(), 2u);
}

TEST_F(OptionsTest, WithoutUserFolderNamesAreBare) {
    const char* home = std::getenv("HOME");
    const std::string oldHome = home ? home : "";
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    auto o = Make();
    if (!oldHome.empty()) ::setenv("HOME", oldHome.c_str(), 1);
    if (o->UserFilePath.empty()) {
        EXPECT_EQ(o->GetFullPdkFileName("init"), "init.pdkx");
        EXPECT_TRUE(o->UserPdkFileNames().empty());
    } else {
        // A password entry supplied a home folder after all.
        EXPECT_EQ(o->GetFullPdkFileName("init"), o->UserFilePath + "init.pdkx");
    }
}

TEST_F(OptionsTest, RecentFiles) {
    auto o = Make();
    o->ReadFromReg();
    fs::create_directories(root_ / "docs" / "runs");
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) {
        const std::string f = (root_ / "docs" / "runs" / ("f" + std::to_string(i) + ".ztsx")).string();
        std::ofstream(f) << "x";
        files.push_back(f);
    }
    for (int i = 9; i >= 0; --i) o->Update_mru(files[static_cast<size_t>(i)]);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(o->mru_FileList[static_cast<size_t>(i)], files[static_cast<size_t>(i)]);
    EXPECT_EQ(o->mru_FileNameList[0], "My Documents/runs/f0.ztsx");
    // The file at index 3 moves to the top; 0..2 move down one; 4..9 stay.
    o->Update_mru(files[3]);
    const int order[] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(o->mru_FileList[static_cast<size_t>(i)], files[static_cast<size_t>(order[i])]);
    // A new file pushes out the tenth.
    o->Update_mru(files[10]);
    EXPECT_EQ(o->mru_FileList[0], files[10]);
    EXPECT_EQ(o->mru_FileList[9], files[8]);
    // A deleted file shows as an empty entry after the next rebuild.
    fs::remove(files[0]);
    o->UpdateMruNames();
    EXPECT_EQ(o->mru_FileList[2], "");
    EXPECT_EQ(o->mru_FileNameList[2], "");
    // Recent files survive a save and a read.
    o->SaveToReg();
    auto again = Make();
    again->ReadFromReg();
    EXPECT_EQ(again->mru_FileList, o->mru_FileList);
}
