// Whole-run results kept under test: the two standard runs of the model's benchmark over three
// years, every daily record of the paddocks, plants, soils and animals and every value of the
// farm's output store, checksummed and compared with the values kept here. Balances and
// conservation checks pass for a result that changes while still balancing; these do not.
//
// A change of the model's results must change these values in the same commit and say why in its
// message; the values below are then the new results' (print them with the failing test).
// History:
//   - first kept with the runs of 1971-1973.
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

constexpr Kept kKept = {1096, "43e2570fca8752e8", 4384, "db06a09b3c813a9f", 2316504, "79ad6a12092d01de"};

TEST(RunFingerprint, BothRunsKeepEveryDailyValueAndEveryStoredValue) {
    const fingerprint::Fingerprints f = fingerprint::Compute(kFirstYear, kLastYear, kFirstYear, kLastYear);
    EXPECT_EQ(f.paddockDays, kKept.paddockDays);
    EXPECT_EQ(f.farmPaddockDays, kKept.farmPaddockDays);
    EXPECT_EQ(f.storedValues, kKept.storedValues);
    EXPECT_EQ(fingerprint::Hex(f.paddock.h), kKept.paddock) << "the paddock's daily records";
    EXPECT_EQ(fingerprint::Hex(f.farm.h), kKept.farm) << "the farm's daily records";
    EXPECT_EQ(fingerprint::Hex(f.store.h), kKept.store) << "the farm's output store";
}

}  // namespace
