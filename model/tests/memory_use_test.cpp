// A farm is sized for 30 paddocks of eight species and a tree over the longest climate a file can
// describe, but a batch makes one for every file: what it never uses must cost nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/sim.h"
#include "platform/os/memory.h"

namespace {

// What the process committed since `before`; nothing when it holds less than then (memory an
// earlier test's threads freed may go back to the system meanwhile).
uint64_t Grown(uint64_t before) {
    const uint64_t now = os::ResidentBytes();
    return now > before ? now - before : 0;
}

TEST(FarmMemory, AFreshFarmCommitsLittleOfWhatItSpans) {
    const uint64_t before = os::ResidentBytes();
    {
        auto sim = model::TQXsim::Create(0);
        // Every plant's daily stress tables alone span 30 × 9 × 2 × 54,901 floats (about 119 MB);
        // filled by hand they were all committed.
        EXPECT_LT(Grown(before), uint64_t{32} << 20) << "bytes committed by a fresh farm";
    }
    EXPECT_LT(Grown(before), uint64_t{32} << 20);
}

}  // namespace
