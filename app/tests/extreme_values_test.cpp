// Every value the initial-conditions reader, the SILO reader and the climate-workbook reader take,
// from their own tables, set in turn to an extreme in a copy of the bundled example run over a
// month: each run ends within a time bound, either refused naming the element (or line and field,
// or cell and value), or "Done" with every value of its saved workbook within its column's physical
// range. (The slow domain sweep runs each value's domain ends over the example's five years.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/tests/input_values_test_support.h"
#include "model/day_cancel.h"
#include "platform/os/testing/temp_folder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// NaN, ±infinity, ±FLT_MAX, -1, 0, the smallest denormal and 2^31 − 1, as a file would write them.
const char* const kExtremes[] = {"NaN", "INF", "-INF",  "3.4028235e+38", "-3.4028235e+38",
                                 "-1",  "0",   "1e-45", "2147483647"};

class ExtremeValues : public ::testing::Test {
protected:
    void SetUp() override { model::g_dayCancelRequest.store(false); }
    void TearDown() override { model::g_dayCancelRequest.store(false); }

    // Each value of the source set to each extreme, over the example's first month.
    testing::TSweepCounts Sweep(testing::TInputSource source) {
        const auto extremes = [](const testing::TInputValue&) {
            return std::vector<std::string>(std::begin(kExtremes), std::end(kExtremes));
        };
        return testing::SweepInputs(source, testing::ExampleInputs(false), extremes, false, dir, 60s);
    }

    static void Print(const char* what, const testing::TSweepCounts& c) {
        std::printf("%s: %s\n", what, c.Text().c_str());
    }

    os::testing::TTempFolder folder{"zelto_extremes"};
    const fs::path dir = folder.Path();
};

TEST_F(ExtremeValues, InitialConditionsRunSoundOrAreRefusedByName) {
    const testing::TSweepCounts c = Sweep(testing::TInputSource::InitialConditions);
    EXPECT_GT(c.elements, 10);
    Print("initial conditions", c);
}

TEST_F(ExtremeValues, SiloClimateRunsSoundOrIsRefusedByName) {
    const testing::TSweepCounts c = Sweep(testing::TInputSource::SiloClimate);
    EXPECT_EQ(c.elements, 7);
    Print("SILO climate", c);
}

TEST_F(ExtremeValues, ClimateWorkbookRunsSoundOrIsRefusedByName) {
    const testing::TSweepCounts c = Sweep(testing::TInputSource::ClimateWorkbook);
    EXPECT_EQ(c.elements, 7);
    Print("climate workbook", c);
}

}  // namespace
}  // namespace app
