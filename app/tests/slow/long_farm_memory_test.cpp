// The largest farm a file can describe over the longest climate it can name: 30 paddocks over 150
// years. Its results take gigabytes in the store and more in the workbook the export fills. Under a
// limit of 2 GB the program must see that before the first day and refuse the run with a
// "Simulation error" that says how much it needs, rather than simulate for minutes and then be
// killed or fail in the export. And what it asks for must be enough: the same farm over 20 years,
// given just the room it asks for, runs, exports and saves.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/tests/batch_model_test_support.h"
#include "model/paddock_team.h"
#include "platform/os/memory.h"
#include "platform/os/testing/bounded_child.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/os/thread.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr int kFirstYear = 1901, kLastYear = 2050;  // 150 years
constexpr rlim_t kLimit = 2'000'000'000;

// Ruakura's thirty years (1986-2015) repeated over 1901-2050: year y takes the weather of
// 1986 + (y - 1901) mod 30, with 28 February standing in for a leap day the source year lacks.
std::string LongClimate() {
    std::ifstream in(testdata::ClimateFile("ruakura.silo.txt"));
    std::vector<std::string> header;
    std::map<std::string, std::string> days;  // yyyymmdd -> the line's fields after the date
    const std::regex dated("^(\\d{8})\\s+\\S+\\s+\\S+(.*)$");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, dated))
            days[m[1]] = m[2];
        else if (days.empty())
            header.push_back(line);
    }
    std::ostringstream out;
    for (const std::string& line : header) out << line << '\n';
    char date[16];
    for (double d = rtl::EncodeDate(kFirstYear, 1, 1); d <= rtl::EncodeDate(kLastYear, 12, 31); ++d) {
        const rtl::DateParts p = rtl::DecodeDate(d);
        const int source = 1986 + (p.year - kFirstYear) % 30;
        const int day = p.month == 2 && p.day == 29 && !rtl::IsLeapYear(source) ? 28 : p.day;
        std::snprintf(date, sizeof date, "%04d%02d%02d", source, p.month, day);
        const auto found = days.find(date);
        if (found == days.end()) {
            ADD_FAILURE() << "no weather for " << date;
            return {};
        }
        std::snprintf(date, sizeof date, "%04d%02d%02d", p.year, p.month, p.day);
        out << date << ' ' << rtl::DayOfTheYear(d) << ' ' << p.day << '-' << (p.month < 10 ? "0" : "")
            << p.month << '-' << p.year << found->second << '\n';
    }
    return out.str();
}

// The four-paddock dairy rotation with its paddocks repeated to thirty, over the years given.
std::string ThirtyPaddocks(int firstYear, int lastYear) {
    std::string text = testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_rotation.ztsx");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("<dt_Start>01/01/2010</dt_Start><dt_End>31/12/2013</dt_End>",
            "<dt_Start>01/01/" + std::to_string(firstYear) + "</dt_Start><dt_End>31/12/" +
                std::to_string(lastYear) + "</dt_End>");
    replace("<NoPaddocks>4</NoPaddocks>", "<NoPaddocks>30</NoPaddocks>");
    replace("ruakura.silo.txt", "long.silo.txt");
    std::vector<std::string> paddocks;
    std::size_t first = std::string::npos, end = 0;
    for (int p = 1; p <= 4; ++p) {
        const std::string open = "  <qxPaddock" + std::to_string(p) + ">";
        const std::string close = "</qxPaddock" + std::to_string(p) + ">\n";
        const std::size_t at = text.find(open);
        const std::size_t stop = text.find(close, at);
        if (at == std::string::npos || stop == std::string::npos) {
            ADD_FAILURE() << "no paddock " << p << " in the example";
            return {};
        }
        if (p == 1) first = at;
        end = stop + close.size();
        paddocks.push_back(text.substr(at, end - at));
    }
    std::string all;
    for (int p = 1; p <= 30; ++p) {
        const int from = (p - 1) % 4 + 1;
        all += std::regex_replace(paddocks[from - 1], std::regex("qxPaddock" + std::to_string(from) + ">"),
                                  "qxPaddock" + std::to_string(p) + ">");
    }
    text.replace(first, end - first, all);
    return text;
}

TEST(LongFarmMemory, ThirtyPaddocksOverOneHundredAndFiftyYearsAreRefusedUnderTwoGigabytes) {
    if (os::testing::kSanitized) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    // As the program's main sets itself up (and the child below with it): the threads share one
    // allocator arena, so that the needs told are the program's.
    ASSERT_TRUE(os::ShareAllocatorArena());
    os::testing::TTempFolder folder("long-farm");
    const fs::path farm = folder.Path() / "farm30.ztsx";
    const std::string climate = LongClimate();
    const std::string simulation = ThirtyPaddocks(kFirstYear, kLastYear);
    ASSERT_FALSE(climate.empty());
    ASSERT_FALSE(simulation.empty());
    std::ofstream(folder.Path() / "long.silo.txt") << climate;
    std::ofstream(farm) << simulation;
    fs::create_directories(folder.Path() / "out");
    const std::string out = (folder.Path() / "out").string();

    // Refused before the first day, the program ends in seconds; a run would take many minutes.
    const auto answer = os::testing::RunBounded(
        [&] {
            std::ostringstream printed, logged;
            const char* args[] = {"zeltobatch", "--locale", "C", "-o", out.c_str(), farm.c_str()};
            const int rc = RunHeadless(6, args, printed, logged);
            return std::to_string(rc) + "\n" + printed.str() + "\n" + logged.str();
        },
        120, kLimit);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->substr(0, 2), "1\n") << *answer;
    EXPECT_NE(answer->find("Simulation error"), std::string::npos) << *answer;
    // Under the address-space limit alone, that limit refuses it, and the need told is address space.
    const std::regex needAddress(
        "needs about (\\d+) MiB of address space for its results and their workbook, (\\d+) MiB available");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(*answer, m, needAddress)) << *answer;
    EXPECT_GT(std::stoll(m[1]), std::stoll(m[2])) << *answer;
    EXPECT_LT(std::stoll(m[2]), 2000) << *answer;
    EXPECT_TRUE(fs::is_empty(out)) << *answer;

    // The README gives both needs the program tells: under a limit of memory (a limit of the
    // store's own stands for any), and under an address-space limit, which counts what the threads
    // map besides: the stacks of the export's eight and, on a machine of eight processors, of the
    // seven the days are shared over, all allocating from the program's one arena (what this
    // machine adds is its own).
    testing::TBatchRunner runner(folder.Path());
    TBatchModel& model = runner.Model();
    model.PlanExport(TExportChoices{true, true, true, true, true, 1});
    model.Storage().SetMemoryLimit(1);
    ASSERT_EQ(TLoadCode::Loaded, runner.Load(farm));
    const TRunOutcome refused = runner.Run();
    ASSERT_EQ(TRunOutcome::Refused, refused.kind) << refused.reason;
    const std::regex need(
        "needs about (\\d+) MiB of memory for its results and their workbook, (\\d+) MiB available");
    std::smatch n;
    ASSERT_TRUE(std::regex_search(refused.reason, n, need)) << refused.reason;
    const std::string readme = testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "README.md");
    std::smatch said;
    ASSERT_TRUE(std::regex_search(
        readme, said,
        std::regex(R"(Thirty\s+paddocks\s+over\s+150\s+years[^.]*?\sneed\s+about\s+(\d+)\s+MiB;[^.]*?)"
                   R"(\saddress-space\s+limit[^.]*?\sabout\s+(\d+)\s+MiB)")))
        << "README.md does not tell what thirty paddocks over 150 years need";
    EXPECT_EQ(said[1].str(), n[1].str()) << refused.reason;
    const auto mb = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
    const model::TStorage& store = model.Storage();
    const TExportSize size = MeasureExport(ReadExportSim(model.Sim()), store.Dates(),
                                           TExportChoices{true, true, true, true, true, 1});
    const uint64_t helpersHere = RunAddressOnlyBytes(model.Sim(), size) - size.AddressOnlyBytes();
    EXPECT_EQ(said[2].str(), mb(store.NeededAddressBytes() - helpersHere + 7 * os::TThread::MappedBytes()));
    EXPECT_EQ(m[1].str(), mb(store.NeededAddressBytes())) << *answer;
}

// Under an address-space limit the measure holds: thirty paddocks given just the room they ask for
// (their results, the workbook, the threads the export maps and those the days are shared over,
// still mapped while the export runs) run, export and save; given 8 MiB less they are refused before
// the first day. And what they ask for is what they map: run without a limit, they never map more
// at any moment (VmPeak), so no thread or block of theirs has to do without under the limit. So too
// where threads' stacks are larger than the usual 8 MiB (the stack limit a program starts under,
// ulimit -s, sets them). Each run is set up as the program's main sets itself up: its threads share
// the allocator's one arena. (A thread's arena of its own would also be measured, but not by its
// peak: the allocator reserves twice an arena's size for a moment to align it, and a sample
// that caught one such moment on a loaded machine read 127 MiB above what the run keeps.)
TEST(LongFarmMemory, UnderAnAddressSpaceLimitTheRoomAskedForIsEnough) {
    if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
    os::testing::TTempFolder folder("long-farm");
    std::ofstream(folder.Path() / "long.silo.txt") << LongClimate();
    const struct {
        int firstYear, lastYear;
        std::size_t stack;  // the threads' stacks; 0: as the process started
    } cases[] = {{1991, 2010, 0}, {2001, 2005, std::size_t{64} << 20}};
    for (const auto& c : cases) {
        std::ofstream(folder.Path() / "farm.ztsx") << ThirtyPaddocks(c.firstYear, c.lastYear);
        const std::string farm = (folder.Path() / "farm.ztsx").string();
        const std::string book = (folder.Path() / "farm.xlsx").string();
        for (const bool limited : {false, true}) {
            SCOPED_TRACE(std::to_string(c.lastYear - c.firstYear + 1) + " years, stacks of " +
                         std::to_string(c.stack >> 20) + " MiB, " + (limited ? "limited" : "unlimited"));
            fs::remove(book);
            const auto run = os::testing::RunWithAddressLimit(
                [&](std::string& message) {
                    if (!os::ShareAllocatorArena()) {
                        message = "the allocator did not take one arena for all threads";
                        return 1;
                    }
                    if (c.stack != 0) {
                        pthread_attr_t attr;
                        pthread_attr_init(&attr);
                        pthread_attr_setstacksize(&attr, c.stack);
                        pthread_setattr_default_np(&attr);
                        pthread_attr_destroy(&attr);
                    }
                    testing::TBatchRunner runner(folder.Path());
                    TBatchModel& model = runner.Model();
                    uint64_t room = 0;  // the address space mapped once the run has what it asked for
                    // The days shared over a thread per processor as on an idle machine, whatever
                    // this one is doing: the helpers' stacks are mapped from the first day on.
                    const auto load = [&] {
                        if (runner.Load(farm) != TLoadCode::Loaded) return false;
                        model.Sim().PaddockTeam().SetThreads(model::TPaddockTeam::DefaultThreads());
                        return true;
                    };
                    // Measures the need and, when limited, caps the address space beyond it.
                    const auto cap = [&](int64_t beyondNeed) {
                        // A limit of the store's own stands for any other: the refusal tells the need.
                        model.Storage().SetMemoryLimit(1);
                        if (!load() || runner.Run().kind != TRunOutcome::Refused) {
                            message = "the measuring run was not refused";
                            return false;
                        }
                        const uint64_t need = model.Storage().NeededAddressBytes();
                        model.Storage().SetMemoryLimit(0);
                        room = os::testing::MappedBytes() + need;
                        rlimit limit{};
                        getrlimit(RLIMIT_AS, &limit);
                        limit.rlim_cur = room + beyondNeed;
                        if (limited && setrlimit(RLIMIT_AS, &limit) != 0) {
                            message = "setrlimit failed";
                            return false;
                        }
                        return load();
                    };
                    if (!cap(int64_t{8} << 20)) return 2;
                    const TRunOutcome outcome = runner.Run();
                    if (outcome.kind != TRunOutcome::Completed) {
                        message = "not run: " + outcome.reason + outcome.message;
                        return 3;
                    }
                    if (!model.ExportResults(farm, TExportChoices{true, true, true, true, true, 1}, outcome))
                        return 4;
                    model.SaveWorkbook(book);
                    if (!limited) {
                        const uint64_t peak = os::testing::PeakMappedBytes();
                        message =
                            std::to_string((static_cast<int64_t>(room) - static_cast<int64_t>(peak)) >> 10) +
                            " kB under what it asked for (" +
                            std::to_string(model::TPaddockTeam::DefaultThreads()) + " processors; VmPeak " +
                            std::to_string(peak >> 10) + " kB, room " + std::to_string(room >> 10) + " kB)";
                        return peak <= room ? 0 : 7;
                    }
                    if (!cap(-(int64_t{8} << 20))) return 5;
                    const TRunOutcome refused = runner.Run();
                    message = refused.reason;
                    return refused.kind == TRunOutcome::Refused ? 0 : 6;
                },
                int64_t{8} << 30, 300);
            EXPECT_EQ(run.Code, 0) << run.Message;
            if (limited) {
                EXPECT_NE(run.Message.find(" MiB available"), std::string::npos) << run.Message;
            }
            EXPECT_TRUE(fs::exists(book));
        }
    }
}

}  // namespace
}  // namespace app
