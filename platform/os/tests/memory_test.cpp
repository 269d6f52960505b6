#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using os::CommittedBytes;
using os::ZeroPages;
using os::ZeroPagesBox;

// Four megabytes of numbers, as a day-indexed model table is.
using BigTable = std::array<float, 1 << 20>;

TEST(ZeroPages, ReadsAsZeroAndCommitsOnlyWhatIsWritten) {
    ZeroPages pages(10000);
    const std::size_t page = os::PageSize();
    EXPECT_EQ(pages.size() % page, 0u);
    EXPECT_GE(pages.size(), 10000u);
    EXPECT_EQ(CommittedBytes(pages.data(), pages.size()), 0u);

    ZeroPagesBox<BigTable> box;
    EXPECT_EQ(CommittedBytes(&*box, sizeof(BigTable)), 0u);
    (*box)[1000] = 2.5f;
    (*box)[900000] = -1.0f;
    EXPECT_EQ(CommittedBytes(&*box, sizeof(BigTable)), 2 * page);
    EXPECT_EQ((*box)[1000], 2.5f);
    EXPECT_EQ((*box)[999], 0.0f);
    EXPECT_EQ((*box)[900000], -1.0f);

    ZeroPagesBox<BigTable> copy(box);
    EXPECT_EQ((*copy)[1000], 2.5f);
    EXPECT_EQ((*copy)[900000], -1.0f);
    (*copy)[1000] = 7;
    EXPECT_EQ((*box)[1000], 2.5f);
}

// A range is measured by its own pages: the kernel keeps neighbouring mappings of the same kind as
// one (here one mapping holds them all), and what a neighbour holds is not the range's.
TEST(ZeroPages, CommittedBytesCountsTheRangesOwnPagesOnly) {
    const std::size_t page = os::PageSize();
    ZeroPages pages(4 * page, ZeroPages::Pages::Small);
    auto* bytes = static_cast<unsigned char*>(pages.data());
    bytes[3 * page + 10] = 1;
    EXPECT_EQ(CommittedBytes(bytes, 3 * page), 0u);
    EXPECT_EQ(CommittedBytes(bytes + 3 * page + 100, 1), page);
    EXPECT_EQ(CommittedBytes(bytes + 2 * page + 1, page), page);  // ends in the written page
    EXPECT_EQ(CommittedBytes(bytes, 4 * page), page);
    EXPECT_EQ(CommittedBytes(bytes, 0), 0u);
}

TEST(ZeroPages, MovesOwnershipAndReleases) {
    ZeroPages a(3 * os::PageSize(), ZeroPages::Pages::Small);
    void* block = a.data();
    static_cast<unsigned char*>(block)[0] = 1;
    ZeroPages b(std::move(a));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.data(), block);
    b = ZeroPages();
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(ZeroPages(0).data(), nullptr);
}

// Blocks just below, at and above the threshold hold what is written into them; a block of its
// own mapping is released whole (neither its first nor its last page stays mapped).
TEST(WholePages, BlocksHoldTheirValuesAndLargeOnesAreUnmappedWhole) {
    for (std::size_t bytes :
         {std::size_t{64}, os::kWholePagesMin - 8, os::kWholePagesMin, os::kWholePagesMin * 3 + 12}) {
        std::vector<uint64_t, os::WholePagesAllocator<uint64_t>> values(bytes / sizeof(uint64_t));
        uint64_t* const first = values.data();
        ASSERT_NE(first, nullptr) << bytes;
        const std::size_t n = values.size();
        for (std::size_t i = 0; i < n; ++i) first[i] = i * 7;
        const uint64_t* const last = first + (n - 1);
        EXPECT_EQ(*last, (n - 1) * 7) << bytes;
        const bool ownMapping = values.size() * sizeof(uint64_t) >= os::kWholePagesMin;
        if (ownMapping) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % os::PageSize(), 0u) << bytes;
            EXPECT_GT(CommittedBytes(last, sizeof *last), 0u) << bytes;
        }
        std::vector<uint64_t, os::WholePagesAllocator<uint64_t>>().swap(values);
        if (ownMapping) {
            EXPECT_EQ(CommittedBytes(first, sizeof *first), 0u) << bytes;
            EXPECT_EQ(CommittedBytes(last, sizeof *last), 0u) << bytes;
        }
    }
}

TEST(ZeroPages, ProcessFiguresAreReadable) {
    EXPECT_GT(os::ResidentBytes(), 0u);
    EXPECT_GT(os::AvailableMemory(), 0u);
}

}  // namespace
