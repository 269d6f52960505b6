// Every farm of the project on both climates, as given and in each variant, runs to its end or
// stops for a reason in its input; none stops on an arithmetic fault of the model. The test runs
// the first kYears of each climate, which holds its driest and wettest spells in the farms' first
// years of grazing; `farm_sweep` runs the whole 30 years.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/farm_sweep/sweep.h"

namespace {

constexpr int kYears = 6;

class FarmSweep : public ::testing::TestWithParam<sweep::Farm> {};

TEST_P(FarmSweep, EveryClimateAndVariantEndsForAReasonInItsInput) {
    for (const sweep::Climate& climate : sweep::Climates()) {
        if (!std::filesystem::exists(climate.file)) GTEST_SKIP() << "no climate " << climate.file;
        for (sweep::Variant v : sweep::kVariants) {
            const sweep::Run run{GetParam(), climate, v, kYears};
            const sweep::Result result = sweep::RunOne(run);
            const std::string row = sweep::TableRow(run, result);
            std::printf("%s\n", row.c_str());
            EXPECT_TRUE(result.sound) << row;
            EXPECT_NE(result.kind, sweep::Result::NotLoaded) << row;
            if (result.kind == sweep::Result::Finished) {
                EXPECT_EQ(result.daysRun, result.daysAsked) << row;
            }
        }
    }
}

std::string FarmTestName(const ::testing::TestParamInfo<sweep::Farm>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllFarms, FarmSweep, ::testing::ValuesIn(sweep::AllFarms()), FarmTestName);

}  // namespace
