#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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
    EXPECT_EQ(CommittedBytes(pages.data()), 0u);

    ZeroPagesBox<BigTable> box;
    EXPECT_EQ(CommittedBytes(&*box), 0u);
    (*box)[1000] = 2.5f;
    (*box)[900000] = -1.0f;
    EXPECT_EQ(CommittedBytes(&*box), 2 * page);
    EXPECT_EQ((*box)[1000], 2.5f);
    EXPECT_EQ((*box)[999], 0.0f);
    EXPECT_EQ((*box)[900000], -1.0f);

    ZeroPagesBox<BigTable> copy(box);
    EXPECT_EQ((*copy)[1000], 2.5f);
    EXPECT_EQ((*copy)[900000], -1.0f);
    (*copy)[1000] = 7;
    EXPECT_EQ((*box)[1000], 2.5f);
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

TEST(ZeroPages, ProcessFiguresAreReadable) {
    EXPECT_GT(os::ResidentBytes(), 0u);
    EXPECT_GT(os::AvailableMemory(), 0u);
}

}  // namespace
