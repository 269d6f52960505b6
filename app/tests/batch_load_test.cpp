// Reading simulation files into the batch's model side: the load code of every way a file can be
// wrong, and the climate found and read the way the batch needs it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/batch_session_model.h"
#include "model/climate.h"
#include "model/sim.h"
#include "platform/os/memory.h"
#include "platform/os/testing/current_folder.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx";
const fs::path kClimate = testdata::ClimateFile("ruakura.silo.txt");

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A folder of its own holding the example's climate, removed afterwards.
class BatchLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(kClimate, dir / "ruakura.silo.txt");
        example = ReadText(kExample);
    }
    TLoadCode Load(const std::string& text, std::string& modelText, const std::string& name = "sim.ztsx") {
        WriteText(dir / name, text);
        return loader.LoadSimFile(*sim, (dir / name).string(), modelText);
    }

    os::testing::TTempFolder folder{"zelto_load"};
    const fs::path dir = folder.Path();
    std::string example;
    std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    TSimFileLoader loader{rtl::FormatSettings::Invariant()};
};

TEST_F(BatchLoadTest, ExampleLoadsWithItsClimateBesideIt) {
    std::string modelText;
    ASSERT_EQ(TLoadCode::Loaded, Load(example, modelText));
    EXPECT_EQ("Harvello", modelText);
    EXPECT_TRUE(loader.UseSILO());
    EXPECT_EQ((dir / "ruakura.silo.txt").string(), loader.SILO_ClimateFileName());
    EXPECT_TRUE(ClimateCoversSimDates(*sim));
    EXPECT_TRUE(sim->Single_pdk_sim());
    EXPECT_TRUE(sim->AnimalSim());
}

TEST_F(BatchLoadTest, SiloClimateAlwaysRunsWithConstantWindAndCO2) {
    std::string text =
        Replace(example, "<elevation>40</elevation>",
                "<elevation>40</elevation><WS_const>FALSE</WS_const><CO2_const>FALSE</CO2_const>");
    std::string modelText;
    ASSERT_EQ(TLoadCode::Loaded, Load(text, modelText));
    EXPECT_TRUE(sim->Climate->Params().WS_const);
    EXPECT_TRUE(sim->Climate->Params().CO2_const);
}

TEST_F(BatchLoadTest, ClimateNamedWithAnotherMachinesFolderIsFoundBesideTheFile) {
    const std::string text = Replace(example, "<SILO_ClimateFileName>ruakura.silo.txt",
                                     "<SILO_ClimateFileName>C:\\Farm data\\ruakura.silo.txt");
    std::string modelText;
    EXPECT_EQ(TLoadCode::Loaded, Load(text, modelText));
    EXPECT_EQ((dir / "ruakura.silo.txt").string(), loader.SILO_ClimateFileName());
}

// A climate file's text without its last year of days: a file of the same name but another span.
std::string WithoutLastYear(const std::string& climate) {
    std::string text = climate;
    for (int i = 0; i < 366 && !text.empty(); ++i) {
        text.pop_back();
        text.erase(text.rfind('\n') + 1);
    }
    return text;
}

TEST_F(BatchLoadTest, ARelativeClimateNameIsReadBesideTheSimulationWhateverTheCurrentFolder) {
    std::string modelText;
    ASSERT_EQ(TLoadCode::Loaded, Load(example, modelText));
    const double fullEnd = sim->Climate->Dates().dt_end;

    os::testing::TTempFolder elsewhere{"zelto_cwd"};
    WriteText(elsewhere.Path() / "ruakura.silo.txt", WithoutLastYear(ReadText(kClimate)));
    fs::create_directories(elsewhere.Path() / "climate");
    fs::create_directories(dir / "climate");
    fs::copy_file(kClimate, dir / "climate" / "ruakura.silo.txt");
    WriteText(elsewhere.Path() / "climate" / "ruakura.silo.txt", WithoutLastYear(ReadText(kClimate)));
    const os::testing::TCurrentFolder cwd(elsewhere.Path());

    for (const std::string stored :
         {"ruakura.silo.txt", "climate/ruakura.silo.txt", "./climate/ruakura.silo.txt"}) {
        SCOPED_TRACE(stored);
        const std::string text =
            Replace(example, "<SILO_ClimateFileName>ruakura.silo.txt", "<SILO_ClimateFileName>" + stored);
        ASSERT_EQ(TLoadCode::Loaded, Load(text, modelText));
        EXPECT_EQ((dir.string() + "/" + stored), loader.SILO_ClimateFileName());
        EXPECT_EQ(fullEnd, sim->Climate->Dates().dt_end);
        // The user hears which file was read, since the one the name also reaches from here differs.
        EXPECT_NE(std::string::npos, loader.Notice().find("read from " + dir.string() + "/" + stored))
            << loader.Notice();
        EXPECT_NE(std::string::npos, loader.Notice().find("was not used")) << loader.Notice();
    }

    // The same file in both places, or none in the current folder: nothing to say.
    fs::remove(elsewhere.Path() / "ruakura.silo.txt");
    ASSERT_EQ(TLoadCode::Loaded, Load(example, modelText));
    EXPECT_EQ("", loader.Notice());
    fs::copy_file(kClimate, elsewhere.Path() / "ruakura.silo.txt");
    ASSERT_EQ(TLoadCode::Loaded, Load(example, modelText));
    EXPECT_EQ("", loader.Notice());
}

TEST_F(BatchLoadTest, ARelativeClimateNameMissingBesideTheSimulationIsNotTakenFromTheCurrentFolder) {
    os::testing::TTempFolder elsewhere{"zelto_cwd"};
    fs::copy_file(kClimate, elsewhere.Path() / "other.silo.txt");
    const os::testing::TCurrentFolder cwd(elsewhere.Path());
    std::string modelText;
    EXPECT_EQ(TLoadCode::SiloClimate, Load(Replace(example, "<SILO_ClimateFileName>ruakura.silo.txt",
                                                   "<SILO_ClimateFileName>other.silo.txt"),
                                           modelText));
}

TEST_F(BatchLoadTest, AnAbsoluteClimateNameIsReadAsStored) {
    os::testing::TTempFolder elsewhere{"zelto_abs"};
    WriteText(elsewhere.Path() / "ruakura.silo.txt", WithoutLastYear(ReadText(kClimate)));
    const std::string stored = (elsewhere.Path() / "ruakura.silo.txt").string();
    std::string modelText;
    ASSERT_EQ(TLoadCode::Loaded, Load(Replace(example, "<SILO_ClimateFileName>ruakura.silo.txt",
                                              "<SILO_ClimateFileName>" + stored),
                                      modelText));
    EXPECT_EQ(stored, loader.SILO_ClimateFileName());
    EXPECT_EQ("", loader.Notice());
    // Gone from there, the file of that name beside the simulation is read instead.
    fs::remove(stored);
    ASSERT_EQ(TLoadCode::Loaded, Load(Replace(example, "<SILO_ClimateFileName>ruakura.silo.txt",
                                              "<SILO_ClimateFileName>" + stored),
                                      modelText));
    EXPECT_EQ((dir / "ruakura.silo.txt").string(), loader.SILO_ClimateFileName());
}

TEST_F(BatchLoadTest, ExampleEndingOneDayPastTheClimateIsNotCovered) {
    std::string modelText;
    ASSERT_EQ(TLoadCode::Loaded, Load(Replace(example, "30/06/2010", "01/01/2016"), modelText));
    EXPECT_FALSE(ClimateCoversSimDates(*sim));
    ASSERT_EQ(TLoadCode::Loaded, Load(Replace(example, "30/06/2010", "31/12/2015"), modelText));
    EXPECT_TRUE(ClimateCoversSimDates(*sim));
}

struct CodeCase {
    const char* name;
    std::function<std::string(const std::string& example)> text;
    TLoadCode code;
    const char* model;
};

TEST_F(BatchLoadTest, EachBrokenFileGivesItsCode) {
    std::mt19937 bytes(7);
    std::string binary(4096, '\0');
    for (char& c : binary) c = static_cast<char>(bytes() & 0xFF);
    const CodeCase cases[] = {
        {"empty", [](const std::string&) { return std::string(); }, TLoadCode::NoDocumentElement, "Error"},
        {"binary", [&](const std::string&) { return binary; }, TLoadCode::NoDocumentElement, "Error"},
        {"truncated", [](const std::string& e) { return e.substr(0, e.size() / 2); },
         TLoadCode::NoDocumentElement, "Error"},
        {"no simulation section",
         [](const std::string& e) {
             return Replace(Replace(e, "<QXsim>", "<QXsimX>"), "</QXsim>", "</QXsimX>");
         },
         TLoadCode::NoSection, "Error"},
        {"no climate section",
         [](const std::string& e) {
             return Replace(Replace(e, "<ClimateFile>\n    <ClimateFile>", "<Other>\n    <ClimateFile>"),
                            "</ClimateFile>\n  </ClimateFile>", "</ClimateFile>\n  </Other>");
         },
         TLoadCode::NoSection, "Harvello"},
        {"pasture-only edition",
         [](const std::string& e) { return Replace(e, "Program=\"Harvello\"", "Program=\"krt 4\""); },
         TLoadCode::PastureOnly, "KRT"},
        {"climate file missing",
         [](const std::string& e) { return Replace(e, "ruakura.silo.txt", "nowhere.silo.txt"); },
         TLoadCode::SiloClimate, "Harvello"},
        {"climate file not loaded",
         [](const std::string& e) { return Replace(e, "<FileLoaded>TRUE", "<FileLoaded>FALSE"); },
         TLoadCode::SiloClimate, "Harvello"},
        {"climate workbook missing",
         [](const std::string& e) {
             return Replace(Replace(e, "<UseSILO>TRUE", "<UseSILO>FALSE"),
                            "<SILO_ClimateFileName>ruakura.silo.txt</SILO_ClimateFileName>",
                            "<Excel_ClimateFileName>ruakura.xlsx</Excel_ClimateFileName>");
         },
         TLoadCode::WorkbookClimate, "Harvello"},
        // One text past the XML reader's bound of 16 Mi characters: no document is read.
        {"huge",
         [](const std::string&) {
             return "<Harvello Program=\"Harvello\"><Notes>" + std::string(24u << 20, 'x') +
                    "</Notes></Harvello>";
         },
         TLoadCode::NoDocumentElement, "Error"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string modelText;
        EXPECT_EQ(c.code, Load(c.text(example), modelText));
        EXPECT_EQ(c.model, modelText);
    }
}

// Memory that runs out while a file or its climate is read is no fault of either: the read raises
// it as memory (the batch tells it with the limit and tries the file again at Run), never returns a
// bad file's code. Stepped through the room the file's text and its SILO climate take, under an
// address-space limit, every step ends loaded or out of memory, and the first steps run out.
TEST_F(BatchLoadTest, MemoryThatRunsOutWhileReadingIsNoBadFile) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    // Notes of a quarter megabyte, so that the text's read takes a band of its own.
    WriteText(dir / "sim.ztsx", Replace(example, "<ClimateFile>\n    <ClimateFile>",
                                        "<Notes>" + std::string(256u << 10, 'x') +
                                            "</Notes>\n<ClimateFile>\n    <ClimateFile>"));
    const std::string path = (dir / "sim.ztsx").string();
    enum { kLoaded, kOutOfMemory, kOtherException, kCodeBase = 10 };
    int outOfMemory = 0;
    bool loaded = false;
    for (uint64_t room = 0; !loaded && room <= (uint64_t{48} << 20); room += uint64_t{64} << 10) {
        const os::testing::TLimitedRun run = os::testing::RunInChild(
            [room](std::string&) {
                // The allocator's free blocks (what earlier tests freed) would serve the read with
                // no new address space: they are taken first, under a limit of what is mapped now.
                rlimit limit{os::testing::MappedBytes(), RLIM_INFINITY};
                if (::setrlimit(RLIMIT_AS, &limit) != 0) return false;
                for (const std::size_t block :
                     {std::size_t{64} << 10, std::size_t{4} << 10, std::size_t{256}})
                    while (std::malloc(block) != nullptr) {
                    }
                limit.rlim_cur += room;
                return ::setrlimit(RLIMIT_AS, &limit) == 0;
            },
            [&](std::string& message) {
                std::string modelText;
                try {
                    const TLoadCode code = loader.LoadSimFile(*sim, path, modelText);
                    message = loader.Problem();
                    return code == TLoadCode::Loaded ? kLoaded : kCodeBase + static_cast<int>(code);
                } catch (const std::exception& e) {
                    if (os::IsOutOfMemory(e)) return static_cast<int>(kOutOfMemory);
                    message = e.what();
                    return static_cast<int>(kOtherException);
                }
            },
            60);
        SCOPED_TRACE(std::to_string(room >> 10) + " kB of room");
        // 124: memory ran out once more while the child reported it.
        ASSERT_TRUE(run.Code == kLoaded || run.Code == kOutOfMemory || run.Code == 124)
            << "code " << run.Code << ": " << run.Message;
        outOfMemory += run.Code == kOutOfMemory ? 1 : 0;
        loaded = run.Code == kLoaded;
    }
    EXPECT_TRUE(loaded) << "not loaded with 48 MB of room";
    EXPECT_GT(outOfMemory, 0);
}

TEST_F(BatchLoadTest, MissingFileGivesCode1) {
    std::string modelText;
    EXPECT_EQ(TLoadCode::NotXml, loader.LoadSimFile(*sim, (dir / "absent.ztsx").string(), modelText));
    EXPECT_EQ("Error", modelText);
}

TEST_F(BatchLoadTest, ValueThatDoesNotConvertRaisesNamingTheElement) {
    std::string modelText;
    try {
        Load(Replace(example, "<dt_Start>01/07/2005", "<dt_Start>31/02/2005"), modelText);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("dt_Start")) << e.what();
    }
}

TEST(StartAnniversaryTest, InitialConditionsReturnOnEveryLaterAnniversaryOnly) {
    const double start = rtl::EncodeDate(2005, 3, 15) + 0.5;  // a time of day does not matter
    std::vector<double> days;
    for (double d = rtl::EncodeDate(2005, 3, 15); d <= rtl::EncodeDate(2009, 3, 15); ++d)
        if (IsStartAnniversary(d, start)) days.push_back(d);
    EXPECT_EQ(std::vector<double>({rtl::EncodeDate(2006, 3, 15), rtl::EncodeDate(2007, 3, 15),
                                   rtl::EncodeDate(2008, 3, 15), rtl::EncodeDate(2009, 3, 15)}),
              days);
    // A start on 29 February comes back in leap years only.
    const double leap = rtl::EncodeDate(2004, 2, 29);
    EXPECT_FALSE(IsStartAnniversary(rtl::EncodeDate(2005, 2, 28), leap));
    EXPECT_FALSE(IsStartAnniversary(rtl::EncodeDate(2005, 3, 1), leap));
    EXPECT_TRUE(IsStartAnniversary(rtl::EncodeDate(2008, 2, 29), leap));
}

}  // namespace
}  // namespace app
