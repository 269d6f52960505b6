// The team that shares a day's paddocks over threads must report what one thread would: every
// item once, the floating-point flags raised on any thread, and the lowest item's exception.
#include "model/paddock_team.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/numeric.h"

namespace {

using model::TPaddockTeam;

TEST(PaddockTeam, EveryItemRunsOnceForAnyThreadCountAndJob) {
    for (int threads : {1, 2, 3, 8}) {
        TPaddockTeam team(threads);
        for (int count : {1, 2, 7, 30, 100}) {
            std::vector<int> runs(static_cast<std::size_t>(count), 0);
            team.Run(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
            EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(count), 1))
                << threads << " threads, " << count << " items";
        }
    }
}

// The run loop checks the day's flags on its own thread; a division by zero in a paddock worked
// on by a helper must still stop the day.
TEST(PaddockTeam, FlagsRaisedOnAnyThreadAreRaisedOnTheCaller) {
    TPaddockTeam team(4);
    for (int day = 0; day < 50; ++day) {
        rtl::ClearFloatingPointFlags();
        volatile double zero = 0;
        team.Run(30, [&](int i) {
            if (i == day % 30) {
                volatile double x = 1 / zero;
                (void)x;
            }
        });
        EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO)) << "day " << day;
        EXPECT_THROW(rtl::CheckFloatingPoint("the day"), rtl::EModelError);
        // A clean job raises nothing, and a flag the caller had before the job stays.
        team.Run(30, [](int) {});
        EXPECT_FALSE(rtl::TrappedFlagRaised());
        std::feraiseexcept(FE_OVERFLOW);
        team.Run(30, [](int) {});
        EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
    }
    rtl::ClearFloatingPointFlags();
}

TEST(PaddockTeam, TheLowestFailingItemsExceptionReachesTheCaller) {
    TPaddockTeam team(3);
    for (int round = 0; round < 20; ++round) {
        try {
            team.Run(30, [&](int i) {
                if (i == 25 || i == 9 + round % 5 || i == 29) throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::to_string(9 + round % 5));
        }
    }
    // The team goes on working after a failed job.
    int sum = 0;
    std::vector<int> items(30, 0);
    team.Run(30, [&](int i) { items[static_cast<std::size_t>(i)] = i; });
    for (int v : items) sum += v;
    EXPECT_EQ(sum, 29 * 30 / 2);
}

// A team of the default size shares its jobs only while that is the faster way: a trial times
// jobs each way, and sharing must win by a tenth, since it takes more processor time.
TEST(PaddockTeam, TheChooserKeepsTheFasterWayUntilTheNextTrial) {
    using model::TTeamChooser;
    using std::chrono::microseconds;
    struct Case {
        int shared, alone;  // microseconds a job takes each way
        bool share;         // the way kept after the trial
    };
    for (const Case c :
         {Case{30, 100, true}, Case{89, 100, true}, Case{95, 100, false}, Case{120, 100, false}}) {
        // A machine whose other processors stay idle: the clock runs eight processors' worth.
        double idle = 0;
        TTeamChooser chooser([&idle] { return idle += 1.0; });
        const auto run = [&](int jobs, bool expected, const char* when) {
            for (int j = 0; j < jobs; ++j) {
                ASSERT_EQ(chooser.Share(), expected)
                    << when << ", job " << j << ", " << c.shared << " against " << c.alone;
                chooser.Record(microseconds(expected ? c.shared : c.alone));
            }
        };
        for (int trial = 0; trial < 3; ++trial) {
            run(TTeamChooser::kTrialJobs, false, "trying one thread");
            run(TTeamChooser::kTrialJobs, true, "trying the team");
            run(TTeamChooser::kSettledJobs, c.share, "settled");
        }
    }
}

// Sharing must not take processors other work is using: where the machine had no idle processors
// (or too few for the helpers) while the jobs ran alone, the team stays asleep until the next
// trial, however much faster it was for this process; a machine that cannot tell its idle time
// leaves the choice to the times.
TEST(PaddockTeam, TheChooserSharesOnlyWhereTheMachineHasIdleProcessors) {
    using model::TTeamChooser;
    using std::chrono::milliseconds;
    struct Case {
        const char* machine;
        double idleProcessors;  // on average during the trial; below 0: not known
        int helpers;
        bool share;
    };
    for (const Case c :
         {Case{"busy", 0.0, 6, false}, Case{"one idle processor for six helpers", 1.0, 6, false},
          Case{"three idle processors for six helpers", 3.2, 6, true}, Case{"idle", 7.0, 6, true},
          Case{"one idle processor for one helper", 0.6, 1, true}, Case{"not known", -1.0, 6, true}}) {
        SCOPED_TRACE(c.machine);
        // The idle clock advances with a steady clock's time, by the case's idle processors.
        const auto began = std::chrono::steady_clock::now();
        TTeamChooser chooser([&] {
            if (c.idleProcessors < 0) return -1.0;
            return c.idleProcessors *
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        });
        chooser.SetHelpers(c.helpers);
        for (int j = 0; j < TTeamChooser::kTrialJobs; ++j) {
            ASSERT_FALSE(chooser.Share());
            // The jobs alone take real time, so that the idle clock moves.
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(200)) {
            }
            chooser.Record(std::chrono::steady_clock::now() - start);
        }
        // The team is tried only where there was room for it; shared, the jobs are faster.
        EXPECT_EQ(c.share, chooser.Share());
        if (chooser.Share())
            for (int j = 0; j < TTeamChooser::kTrialJobs; ++j) chooser.Record(milliseconds(0));
        EXPECT_EQ(c.share, chooser.Share());
    }
}

// Sharing or not, a default team runs every item once; a job too small to share runs on the
// caller.
TEST(PaddockTeam, ADefaultTeamRunsEveryItemWhicheverWayItChooses) {
    TPaddockTeam team;
    std::vector<int> runs(30, 0);
    for (int job = 0; job < 3 * model::TTeamChooser::kTrialJobs; ++job)
        team.Run(30, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
    EXPECT_EQ(runs, std::vector<int>(30, 3 * model::TTeamChooser::kTrialJobs));
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> where(7);
    TPaddockTeam(8).Run(7, [&](int i) { where[static_cast<std::size_t>(i)] = std::this_thread::get_id(); });
    EXPECT_EQ(where, std::vector<std::thread::id>(7, caller)) << "seven items give no two threads four each";
}

// A job takes a thread for every four items, also when the helpers are still watching for work
// from a larger job just before it.
TEST(PaddockTeam, AJobTakesNoMoreThreadsThanItHasRoomFor) {
    TPaddockTeam team(8);
    for (int round = 0; round < 200; ++round) {
        team.Run(100, [](int) {});
        std::mutex lock;
        std::set<std::thread::id> threads;
        team.Run(8, [&](int) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            const std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        });
        ASSERT_LE(threads.size(), 2u) << "round " << round;
    }
}

}  // namespace
