// Whole-run results kept under test: the two standard runs of the model's benchmark over three
// years and a dairy and a cattle farm over two, every daily record of the paddocks, plants, soils
// and animals and every value of the farms' output stores, checksummed and compared with the
// values kept here. Balances and conservation checks pass for a result that changes while still
// balancing; these do not.
//
// A change of the model's results must change these values in the same commit and say why in its
// message; the values below are then the new results' (print them with the failing test).
// History:
//   - first kept with the runs of 1971-1973.
//   - the dairy rotation (Ruakura 1986-1987) and set-stocked cattle (Dalby 1971-1972) farms added.
//   - the plant pays each day for the nitrate it took up and the nitrogen it fixed the day before
//     (it had never paid for them): every run with plants that take up nitrate or fix moved.
#include "model/testing/run_fingerprint.h"

#include <gtest/gtest.h>

namespace {

constexpr int kFirstYear = 1971, kLastYear = 1973;

struct Kept {
    int64_t paddockDays;
    const char* paddock;
    int64_t farmPaddockDays;
    const char* farm;
    int64_t storedValues;
    const char* store;
};

constexpr Kept kKept = {1096, "ba2322505e93cb1d", 4384, "83a7cbc6545c75dc", 2316504, "77177b57971a9d24"};

TEST(RunFingerprint, BothRunsKeepEveryDailyValueAndEveryStoredValue) {
    const fingerprint::Fingerprints f = fingerprint::Compute(kFirstYear, kLastYear, kFirstYear, kLastYear);
    EXPECT_EQ(f.paddockDays, kKept.paddockDays);
    EXPECT_EQ(f.farmPaddockDays, kKept.farmPaddockDays);
    EXPECT_EQ(f.storedValues, kKept.storedValues);
    EXPECT_EQ(fingerprint::Hex(f.paddock.h), kKept.paddock) << "the paddock's daily records";
    EXPECT_EQ(fingerprint::Hex(f.farm.h), kKept.farm) << "the farm's daily records";
    EXPECT_EQ(fingerprint::Hex(f.store.h), kKept.store) << "the farm's output store";
}

// The farms of the other two animal types, so that a change in the cattle's or the dairy cows'
// daily path shows as well as one in the sheep's.
struct KeptHerd {
    record_test::FarmKind kind;
    int years;
    int64_t paddockDays;
    const char* farm;
    int64_t storedValues;
    const char* store;
};

constexpr KeptHerd kKeptHerds[] = {
    {record_test::FarmKind::DairyRotation, 2, 2920, "3a9f79ee225b0523", 1059896, "9befe023e34ef530"},
    {record_test::FarmKind::SetStockedCattle, 2, 731, "d180ea7c854c3ab3", 447740, "4a3827926c11d05a"},
};

TEST(RunFingerprint, DairyAndCattleFarmsKeepEveryDailyValueAndEveryStoredValue) {
    for (const KeptHerd& k : kKeptHerds) {
        const std::string name = record_test::FarmName(k.kind);
        const fingerprint::HerdFingerprint f = fingerprint::ComputeHerd(k.kind, k.years);
        EXPECT_EQ(f.paddockDays, k.paddockDays) << name;
        EXPECT_EQ(f.storedValues, k.storedValues) << name;
        EXPECT_EQ(fingerprint::Hex(f.farm.h), k.farm) << name << ": the farm's daily records";
        EXPECT_EQ(fingerprint::Hex(f.store.h), k.store) << name << ": the farm's output store";
    }
}

// A day's paddocks are shared over threads: the 30-paddock farm must give every daily record and
// every stored value bit for bit the same on one thread and on any other number of them.
TEST(RunFingerprint, TheLargestFarmGivesTheSameResultsOnAnyNumberOfThreads) {
    const auto kind = record_test::FarmKind::LargeDairyRotation;
    const fingerprint::HerdFingerprint one = fingerprint::ComputeHerd(kind, 1, 1);
    EXPECT_EQ(one.paddockDays, 30 * 365);
    for (int threads : {2, 3, 7}) {
        const fingerprint::HerdFingerprint f = fingerprint::ComputeHerd(kind, 1, threads);
        EXPECT_EQ(f.paddockDays, one.paddockDays) << threads << " threads";
        EXPECT_EQ(f.storedValues, one.storedValues) << threads << " threads";
        EXPECT_EQ(fingerprint::Hex(f.farm.h), fingerprint::Hex(one.farm.h)) << threads << " threads";
        EXPECT_EQ(fingerprint::Hex(f.store.h), fingerprint::Hex(one.store.h)) << threads << " threads";
    }
}

}  // namespace
