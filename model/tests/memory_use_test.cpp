// A farm is sized for 30 paddocks of eight species and a tree over the longest climate a file can
// describe, but a batch makes one for every file: what it never uses must cost nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/sim.h"
#include "platform/os/memory.h"

namespace {

TEST(FarmMemory, AFreshFarmCommitsLittleOfWhatItSpans) {
    const uint64_t before = os::ResidentBytes();
    {
        auto sim = model::TQXsim::Create(0);
        const uint64_t made = os::ResidentBytes();
        // Every plant's daily stress tables alone span 30 × 9 × 2 × 54,901 floats (about 119 MB);
        // filled by hand they were all committed.
        EXPECT_LT(made - before, uint64_t{32} << 20) << "bytes committed by a fresh farm";
    }
    EXPECT_LT(os::ResidentBytes() - before, uint64_t{32} << 20);
}

}  // namespace
