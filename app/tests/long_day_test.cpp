// A day that would not end: a loop count past its bound is refused inside the model, and a cancel
// is seen inside a day however long the day is.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <optional>
#include <thread>

#include "app/batch_session_model.h"
#include "app/silo_climate.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/day_cancel.h"
#include "model/paddock.h"
#include "testdata/testdata.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class LongDay : public ::testing::Test {
protected:
    void SetUp() override {
        model::g_dayCancelRequest.store(false);
        ASSERT_LE(ReadSiloClimateFile(*sim.Climate, testdata::ClimateFile(loaded->climateFile).string(),
                                      rtl::FormatSettings::Invariant()),
                  kSiloPoorSummary);
    }
    void TearDown() override {
        model::SetDayCheckHook(nullptr);
        model::g_dayCancelRequest.store(false);
    }
    // Runs the simulation on another thread; a run still going after `limit` is cancelled (so the
    // test ends either way) and reported as not ended.
    std::optional<TRunOutcome> RunWithin(std::chrono::milliseconds limit) {
        auto run = std::async(std::launch::async, [this] {
            return RunSimulationDays(sim, store, rtl::FormatSettings::Invariant(),
                                     [] { return model::g_dayCancelRequest.load(); });
        });
        if (run.wait_for(limit) == std::future_status::ready) return run.get();
        model::g_dayCancelRequest.store(true);
        run.wait();
        return std::nullopt;
    }

    std::unique_ptr<testing::LoadedExample> loaded = testing::LoadExample("dairy_farm.ztsx");
    model::TQXsim& sim = *loaded->sim;
    model::TStorage store;
};

// transp_loops past its bound would make the first day last for ever; the model refuses it, and
// the run stops on that day naming the parameter.
TEST_F(LongDay, TranspirationPassesPastTheirBoundStopTheRunOnItsFirstDay) {
    for (const int loops : {model::kMaxTranspLoops + 1, INT_MAX, -1}) {
        SCOPED_TRACE(loops);
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            for (int ps = 1; ps <= model::kMaxSlots; ++ps) {
                model::TPlantParams params = sim.Paddocks[p]->Plant(ps).Params();
                params.transp_loops = loops;
                sim.Paddocks[p]->Plant(ps).SetParams(params);
            }
        const auto outcome = RunWithin(10s);
        ASSERT_TRUE(outcome) << "the first day did not end";
        EXPECT_EQ(outcome->kind, TRunOutcome::Stopped);
        EXPECT_EQ(outcome->daysStored, 0);
        EXPECT_NE(outcome->message.find("transp_loops " + std::to_string(loops) + " is outside 0..100"),
                  std::string::npos)
            << outcome->message;
    }
}

// Every look at the cancel takes 100 ms, so a day takes many looks; a cancel given from another
// thread while the first day runs ends the run at the next look, and nothing of that day is stored.
// Counted in looks, not on the clock: a loaded machine stretches the time between them.
TEST_F(LongDay, ACancelFromAnotherThreadEndsTheDayAtItsNextLook) {
    static std::atomic<int> looks{0};
    looks = 0;
    model::SetDayCheckHook(+[] {
        ++looks;
        std::this_thread::sleep_for(100ms);
    });
    auto run = std::async(std::launch::async, [this] {
        return RunSimulationDays(sim, store, rtl::FormatSettings::Invariant(),
                                 [] { return model::g_dayCancelRequest.load(); });
    });
    // Inside the first day.
    for (const auto start = Clock::now(); looks.load() < 5 && Clock::now() - start < 300s;)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(looks.load(), 5);
    const int looksAtCancel = looks.load();
    model::g_dayCancelRequest.store(true);
    ASSERT_EQ(run.wait_for(300s), std::future_status::ready);  // a bound for a failure only
    const TRunOutcome outcome = run.get();
    // The look under way when the cancel came, and the next one that sees it.
    EXPECT_LE(looks.load() - looksAtCancel, 2);
    EXPECT_EQ(outcome.kind, TRunOutcome::Cancelled);
    EXPECT_EQ(outcome.daysStored, 0);
}

}  // namespace
}  // namespace app
