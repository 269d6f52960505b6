#include "model/storage.h"
#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/output_vars.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"

using namespace model;
using rtl::EncodeDate;

namespace {

// Calls f(year, dayOfYear, dayIndex) for every day of the run.
template <class F>
void ForEachDay(TDateTime start, TDateTime end, F f) {
    int index = 0;
    for (TDateTime d = start; d <= end; d += 1, ++index)
        f(rtl::DecodeDate(d).year, rtl::DayOfTheYear(d), index);
}

// An awkward but reproducible value for a day of an item: thirds, tiny, negative and big values.
Single Sample(int item, int sub, int index) {
    const int k = (index * 37 + item * 11 + sub * 5) % 97;
    switch (k % 6) {
        case 0: return static_cast<Single>(k) / 3.0f;
        case 1: return -static_cast<Single>(k) * 1.7e-3f;
        case 2: return 1e-39f * static_cast<Single>(k);  // subnormal
        case 3: return -0.0f;
        case 4: return 12345.678f + static_cast<Single>(k);
        default: return static_cast<Single>(std::sqrt(static_cast<double>(k)));
    }
}

uint32_t Bits(Single x) {
    return std::bit_cast<uint32_t>(x);
}

using os::CommittedBytes;

struct Farm {
    TStorage store;
    TStorageRunInfo run;

    Farm(TDateTime start, TDateTime end, std::vector<int> paddocks, std::vector<int> animals = {}) {
        run.dt_start = start;
        run.dt_end = end;
        for (int p : paddocks) store.IncludePdk[p] = true;
        for (int a : animals) store.IncludeAn[a] = true;
    }
};

}  // namespace

TEST(StorageDates, FullYears) {
    struct Case {
        TDateTime start, end;
        int yr_start, yr_end, full_start, full_end, full;
    };
    const Case cases[] = {
        {EncodeDate(2000, 1, 1), EncodeDate(2009, 12, 31), 2000, 2009, 2000, 2009, 10},
        {EncodeDate(2000, 1, 2), EncodeDate(2009, 12, 31), 2000, 2009, 2001, 2009, 9},
        {EncodeDate(2000, 3, 15), EncodeDate(2000, 6, 20), 2000, 2000, 2001, 1999, -1},
        {EncodeDate(2000, 1, 1), EncodeDate(2000, 12, 30), 2000, 2000, 2000, 1999, 0},
        // A time of day on the first and last days does not change the calendar.
        {EncodeDate(1990, 1, 1) + 0.75, EncodeDate(1999, 12, 31) + 0.25, 1990, 1999, 1990, 1999, 10},
    };
    for (const Case& c : cases) {
        const TStorage_dates d = MakeStorageDates(c.start, c.end);
        EXPECT_EQ(d.dt_start, c.start);
        EXPECT_EQ(d.dt_end, c.end);
        EXPECT_EQ(d.yr_start, c.yr_start);
        EXPECT_EQ(d.yr_end, c.yr_end);
        EXPECT_EQ(d.yr_start_full, c.full_start);
        EXPECT_EQ(d.yr_end_full, c.full_end);
        EXPECT_EQ(d.NoYrs_full, c.full) << c.yr_start << " " << c.full_start;
    }
}

TEST(Storage, InitSizesEveryGroupAndStartsAtZero) {
    for (bool patches : {false, true}) {
        Farm f(EncodeDate(2001, 5, 1), EncodeDate(2003, 2, 1), {3, 7, 12}, {2, 5});
        f.run.IncludePatches = patches;
        ASSERT_TRUE(f.store.Init(f.run));
        const TStorage& s = f.store;
        EXPECT_EQ(s.NoPdks(), 3);
        EXPECT_EQ(s.NoAns(), 2);
        ASSERT_EQ(s.St_pdk.size(), 179u);
        ASSERT_EQ(s.St_pdk_L.size(), patches ? 7u : 3u);
        ASSERT_EQ(s.St_an.size(), 24u);
        ASSERT_EQ(s.St_clm.size(), 6u);
        for (const auto& v : s.St_pdk) {
            EXPECT_EQ(v->ItemCount(), 4);
            EXPECT_EQ(v->SubItemCount(), 1);
            EXPECT_EQ(v->YearCount(), 3);
            EXPECT_EQ(v->Dates().yr_start, 2001);
        }
        for (const auto& v : s.St_pdk_L) EXPECT_EQ(v->SubItemCount(), 33);
        for (const auto& v : s.St_an) EXPECT_EQ(v->ItemCount(), 3);
        for (const auto& v : s.St_clm) EXPECT_EQ(v->ItemCount(), 1);
        // The limit check covers exactly what is mapped.
        uint64_t mapped = 0;
        for (const TSt_array* group : {&s.St_pdk, &s.St_pdk_L, &s.St_an, &s.St_clm})
            for (const auto& v : *group) mapped += v->BlockBytes();
        EXPECT_EQ(mapped, TStorage::RequiredBytes(s.Dates(), 3, 2, patches));
        EXPECT_EQ(s.St_pdk[poNetCO2e]->Getx(3, 0, 2003, 366), 0.0f);
        EXPECT_EQ(s.St_pdk_L.back()->Getx(0, 32, 2001, 0), 0.0f);

        // The export finds the layer variables by name.
        EXPECT_EQ(s.LayerVarNo(loSWC), 0);
        EXPECT_EQ(s.LayerVarNo(loNO3), 1);
        EXPECT_EQ(s.LayerVarNo(loNH4), patches ? 4 : 2);
        EXPECT_EQ(s.LayerVarNo(loNO3_p2), patches ? 3 : -1);
        EXPECT_EQ(s.LayerVarNo(loNH4_p2), patches ? 6 : -1);
    }
}

TEST(Storage, SinglePaddockSimulationHasOneItem) {
    Farm f(EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31), {4, 9});
    f.run.SinglePdkSim = true;
    ASSERT_TRUE(f.store.Init(f.run));
    EXPECT_EQ(f.store.NoPdks(), 1);
    EXPECT_EQ(f.store.St_pdk[0]->ItemCount(), 2);
    EXPECT_EQ(f.store.fnPdkNo(1), 4);
}

TEST(Storage, ItemConversions) {
    Farm f(EncodeDate(2001, 1, 1), EncodeDate(2001, 1, 1), {3, 7, 12, 30}, {2, 5, 17});
    const TStorage& s = f.store;
    struct Case {
        int number, item;
    };
    for (const Case c :
         {Case{0, 0}, {1, 0}, {3, 1}, {4, 0}, {7, 2}, {12, 3}, {29, 0}, {30, 4}, {31, 0}, {-1, 0}})
        EXPECT_EQ(s.fnItemNo_pdk(c.number), c.item) << c.number;
    for (const Case c : {Case{0, 0}, {3, 1}, {7, 2}, {12, 3}, {30, 4}, {30, 5}})
        EXPECT_EQ(s.fnPdkNo(c.item), c.number) << c.item;
    for (const Case c : {Case{0, 0}, {2, 1}, {3, 0}, {5, 2}, {17, 3}, {18, 0}})
        EXPECT_EQ(s.fnItemNo_an(c.number), c.item) << c.number;
    for (const Case c : {Case{0, 0}, {2, 1}, {5, 2}, {17, 3}, {17, 4}})
        EXPECT_EQ(s.fnAnNo(c.item), c.number) << c.item;
}

// A run from the middle of a common year, over a leap year, to the middle of the next year, with
// paddocks of 10 and 30 ha and two animal systems of 30 and 10 head.
class StorageTotals : public ::testing::Test {
protected:
    const TDateTime start = EncodeDate(2003, 7, 1);
    const TDateTime end = EncodeDate(2005, 6, 30);
    Farm f{start, end, {2, 5}, {1, 3}};
    TStorageTotalsInfo info;

    // Item 0 as the two items' shares added one after the other, each sum stored as a Single.
    static Single Weighted(const TSt_data& v, int sub, int year, int day, Single w1, Single w2) {
        const Single first = static_cast<Single>(static_cast<Extended>(v.Getx(1, sub, year, day)) * w1);
        return static_cast<Single>(first + static_cast<Extended>(v.Getx(2, sub, year, day)) * w2);
    }

    void SetUp() override {
        f.run.IncludePatches = true;
        ASSERT_TRUE(f.store.Init(f.run));
        info.PdkArea[2] = 10;
        info.PdkArea[5] = 30;
        info.PdkArea[1] = 1000;  // not recorded: no share in the total
        info.NoAnimals[1] = 30;
        info.NoAnimals[3] = 10;
        info.NoLayers = 4;
        TStorage& s = f.store;
        ForEachDay(start, end, [&](int year, int day, int index) {
            for (int item = 1; item <= 2; ++item) {
                s.St_pdk[poET]->Setx(item, 0, year, day, Sample(item, 0, index));
                s.St_an[aoIntake]->Setx(item, 0, year, day, Sample(item, 3, index));
                for (int layer = 1; layer <= 6; ++layer)
                    s.St_pdk_L[s.LayerVarNo(loNH4)]->Setx(item, layer, year, day, Sample(item, layer, index));
            }
            s.St_clm[coRain]->Setx(0, 0, year, day, Sample(0, 0, index));
        });
    }
};

TEST_F(StorageTotals, AnnualSumsAndWeightedItems) {
    f.store.CalcTotals(info);
    const TSt_data& et = *f.store.St_pdk[poET];
    for (int year = 2003; year <= 2005; ++year) {
        const int lastDay = rtl::IsLeapYear(year) ? 366 : 365;
        for (int item = 1; item <= 2; ++item) {
            // Day 0 is the sum of the year's days; days outside the run hold 0 and add nothing.
            Extended sum = 0;
            ForEachDay(start, end, [&](int y, int day, int) {
                if (y == year) sum += et.Getx(item, 0, y, day);
            });
            EXPECT_EQ(et.Getx(item, 0, year, 0), static_cast<Single>(sum)) << year;
        }
        for (int day = 0; day <= lastDay; ++day) {
            EXPECT_EQ(et.Getx(0, 0, year, day), Weighted(et, 0, year, day, 0.25f, 0.75f))
                << year << " " << day;
            const TSt_data& intake = *f.store.St_an[aoIntake];
            EXPECT_EQ(intake.Getx(0, 0, year, day), Weighted(intake, 0, year, day, 0.75f, 0.25f));
        }
        // Day 366 of a common year stays 0 in every item.
        if (lastDay == 365)
            for (int item = 0; item <= 2; ++item) {
                EXPECT_EQ(Bits(et.Getx(item, 0, year, 366)), 0u);
                EXPECT_EQ(Bits(f.store.St_pdk_L[4]->Getx(item, 3, year, 366)), 0u);
            }
    }
    EXPECT_EQ(et.Getx(0, 0, 2003, 100), 0.0f);  // before the run

    // Layer variables: weighted by layer up to the simulation's layer count, no annual sums.
    const TSt_data& nh4 = *f.store.St_pdk_L[4];
    for (int layer = 0; layer <= 6; ++layer) {
        const Single expected = layer <= 4 ? Weighted(nh4, layer, 2004, 60, 0.25f, 0.75f) : 0.0f;
        EXPECT_EQ(nh4.Getx(0, layer, 2004, 60), expected) << layer;
        for (int item = 0; item <= 2; ++item) EXPECT_EQ(nh4.Getx(item, layer, 2004, 0), 0.0f);
    }
    // The climate has one item: its own annual sum.
    const TSt_data& rain = *f.store.St_clm[coRain];
    Extended rainSum = 0;
    for (int day = 1; day <= 366; ++day) rainSum += rain.Getx(0, 0, 2004, day);
    EXPECT_EQ(rain.Getx(0, 0, 2004, 0), static_cast<Single>(rainSum));

    // Totalling again changes nothing.
    const Single before = et.Getx(0, 0, 2004, 200), beforeSum = et.Getx(0, 0, 2004, 0);
    f.store.CalcTotals(info);
    EXPECT_EQ(et.Getx(0, 0, 2004, 200), before);
    EXPECT_EQ(et.Getx(0, 0, 2004, 0), beforeSum);
}

TEST_F(StorageTotals, NoAnimalsOrNoAreaLeaveTheTotalAtZero) {
    info.NoAnimals[1] = 0;
    info.NoAnimals[3] = 0;
    info.NoAnimals[2] = 50;  // not recorded
    info.PdkArea[2] = 0;
    info.PdkArea[5] = 0;
    f.store.CalcTotals(info);
    const TSt_data& intake = *f.store.St_an[aoIntake];
    const TSt_data& et = *f.store.St_pdk[poET];
    for (int day = 0; day <= 366; ++day) {
        EXPECT_EQ(intake.Getx(0, 0, 2004, day), 0.0f) << day;
        EXPECT_EQ(et.Getx(0, 0, 2004, day), 0.0f) << day;
    }
    EXPECT_NE(intake.Getx(1, 0, 2004, 0), 0.0f);
    EXPECT_NE(et.Getx(2, 0, 2004, 0), 0.0f);
}

TEST(Storage, SinglePaddockTotalEqualsItsPaddockBitForBit) {
    const TDateTime start = EncodeDate(1999, 2, 10), end = EncodeDate(2001, 11, 5);
    Farm f(start, end, {4});
    f.run.SinglePdkSim = true;
    ASSERT_TRUE(f.store.Init(f.run));
    TStorageTotalsInfo info;
    info.PdkArea[4] = 7.3f;
    info.NoLayers = 3;
    TStorage& s = f.store;
    ForEachDay(start, end, [&](int year, int day, int index) {
        for (int v = 0; v < kPdkOutVarCount; v += 17) s.St_pdk[v]->Setx(1, 0, year, day, Sample(v, 0, index));
        for (int layer = 1; layer <= 3; ++layer)
            s.St_pdk_L[0]->Setx(1, layer, year, day, Sample(1, layer, index));
    });
    s.CalcTotals(info);
    for (int v = 0; v < kPdkOutVarCount; v += 17)
        for (int year = 1999; year <= 2001; ++year)
            for (int day = 0; day <= 366; ++day)
                ASSERT_EQ(Bits(s.St_pdk[v]->Getx(0, 0, year, day)), Bits(s.St_pdk[v]->Getx(1, 0, year, day)))
                    << v << " " << year << " " << day;
    for (int layer = 0; layer <= 3; ++layer)
        for (int day = 0; day <= 366; ++day)
            ASSERT_EQ(Bits(s.St_pdk_L[0]->Getx(0, layer, 2000, day)),
                      Bits(s.St_pdk_L[0]->Getx(1, layer, 2000, day)));
}

TEST(Storage, MemoryLimitRefusesTheRunBeforeAllocating) {
    Farm f(EncodeDate(1900, 1, 1), EncodeDate(2049, 12, 31), {}, {1, 2, 3});
    for (int p = 1; p <= 30; ++p) f.store.IncludePdk[p] = true;
    f.run.IncludePatches = true;
    const uint64_t required =
        TStorage::RequiredBytes(MakeStorageDates(f.run.dt_start, f.run.dt_end), 30, 3, true);
    // The worst case: 179 paddock and 7 layer variables of 31 items over 150 years of 367 days.
    const uint64_t values = (179ull * 31 + 7ull * 31 * 33 + 24ull * 4 + 6) * 150 * 367;
    EXPECT_GE(required, values * 4);
    EXPECT_LT(required, values * 4 + 216ull * 4096);

    f.store.SetMemoryLimit(required - 1);
    EXPECT_FALSE(f.store.Init(f.run));
    EXPECT_TRUE(f.store.St_pdk.empty());
    EXPECT_TRUE(f.store.St_pdk_L.empty());
    EXPECT_TRUE(f.store.St_an.empty());
    EXPECT_TRUE(f.store.St_clm.empty());
    // Totals of a refused run do nothing rather than fail.
    f.store.CalcTotals(TStorageTotalsInfo{});

    // A small run under a small limit fits; the same run a byte over it does not.
    Farm small(EncodeDate(2000, 1, 1), EncodeDate(2000, 12, 31), {1});
    const uint64_t smallBytes =
        TStorage::RequiredBytes(MakeStorageDates(small.run.dt_start, small.run.dt_end), 1, 0, false);
    small.store.SetMemoryLimit(smallBytes);
    EXPECT_TRUE(small.store.Init(small.run));
    small.store.St_pdk[poET]->Setx(1, 0, 2000, 5, 3.0f);
    small.store.SetMemoryLimit(smallBytes - 1);
    EXPECT_FALSE(small.store.Init(small.run));
    EXPECT_TRUE(small.store.St_pdk.empty());
    // The next run starts from zeros again.
    small.store.SetMemoryLimit(0);
    ASSERT_TRUE(small.store.Init(small.run));
    EXPECT_EQ(small.store.St_pdk[poET]->Getx(1, 0, 2000, 5), 0.0f);
    EXPECT_GT(TStorage::AvailableMemory(), 0u);
}

// What the run needs beside the store (the workbook of its results) counts against the same limit,
// for the next Init only, and the refusal can say what was needed and what was there.
TEST(Storage, OtherNeedsOfTheRunCountAgainstTheLimit) {
    Farm f(EncodeDate(2000, 1, 1), EncodeDate(2004, 12, 31), {1, 2});
    const uint64_t own = TStorage::RequiredBytes(MakeStorageDates(f.run.dt_start, f.run.dt_end), 2, 0, false);
    const uint64_t exportBytes = 5000000;
    struct Case {
        uint64_t limit;
        bool fits;
    };
    for (const Case c : {Case{own + exportBytes, true}, Case{own + exportBytes - 1, false}}) {
        SCOPED_TRACE(c.limit);
        f.store.SetMemoryLimit(c.limit);
        f.store.SetOtherNeeds(exportBytes);
        EXPECT_EQ(f.store.Init(f.run), c.fits);
        EXPECT_EQ(f.store.NeededBytes(), own + exportBytes);
        EXPECT_EQ(f.store.LimitBytes(), c.limit);
        EXPECT_EQ(f.store.St_pdk.empty(), !c.fits);
    }
    // Taken once: the next run's needs are its own.
    f.store.SetMemoryLimit(own);
    EXPECT_TRUE(f.store.Init(f.run));
    EXPECT_EQ(f.store.NeededBytes(), own);
}

TEST(Storage, UnwrittenSubItemsCommitNoMemory) {
    // 40 years, 3 items, 33 sub-items: about 5.8 MB mapped; layers 1..5 written for two items.
    TSt_data v;
    v.SetDates(MakeStorageDates(EncodeDate(1960, 1, 1), EncodeDate(1999, 12, 31)));
    v.Initx(2, kMaxLayers);
    const uint64_t before = CommittedBytes(v.Block(), v.BlockBytes());
    const int layers = 5;
    for (int item = 1; item <= 2; ++item)
        for (int layer = 1; layer <= layers; ++layer)
            for (int year = 1960; year <= 1999; ++year)
                for (int day = 1; day <= (rtl::IsLeapYear(year) ? 366 : 365); ++day)
                    v.Setx(item, layer, year, day, 1.5f + static_cast<Single>(layer));
    const std::vector<Single> w = {0, 0.5f, 0.5f};
    v.CalcTotals(2, kMaxLayers, w);  // over every sub-item: item 0 of the written ones only
    EXPECT_EQ(v.Getx(0, layers, 1980, 10), 1.5f + layers);
    EXPECT_TRUE(v.Written(0, layers));
    EXPECT_FALSE(v.Written(0, layers + 1));
    // Reading an unwritten sub-item, even for statistics, does not commit it either.
    for (int item = 0; item <= 2; ++item) EXPECT_EQ(v.Getx(item, layers + 1, 1980, 10), 0.0f);
    EXPECT_EQ(v.GetStats_doy(1, kMaxLayers, 200, stMean), 0.0f);
    EXPECT_EQ(v.GetStats_mn(2, 20, 3, stMax), 0.0f);
    EXPECT_EQ(v.GetStats_mn(2, layers, 3, stMax), 31 * (1.5f + layers));

    const uint64_t committed = CommittedBytes(v.Block(), v.BlockBytes()) - before;
    const uint64_t row = 40ull * kStoredDays * sizeof(Single);  // one item's sub-item, all years
    const uint64_t written = 3ull * layers * row;               // items 0..2, layers 1..5
    EXPECT_GE(committed, written) << "the measurement saw the written pages";
    EXPECT_LE(committed, written + 3ull * 2 * 4096) << "pages beyond the written rows were committed";
    EXPECT_GT(v.BlockBytes(), 6 * committed);
}

// The store maps its variables together: each takes its own page-aligned share, none overlaps the
// next, and in the soil-layer mapping a written layer commits its own pages and nothing of the
// unused layers or of the other variables.
TEST(Storage, VariablesShareTheStoreMappingsWithoutOverlap) {
    Farm f(EncodeDate(1960, 1, 1), EncodeDate(1999, 12, 31), {1, 2});
    ASSERT_TRUE(f.store.Init(f.run));
    const TStorage& s = f.store;
    for (const TSt_array* group : {&s.St_pdk, &s.St_pdk_L, &s.St_an, &s.St_clm})
        for (std::size_t v = 0; v + 1 < group->size(); ++v) {
            const auto* here = static_cast<const unsigned char*>((*group)[v]->Block());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(here) % os::PageSize(), 0u);
            EXPECT_EQ(static_cast<const unsigned char*>((*group)[v + 1]->Block()),
                      here + (*group)[v]->BlockBytes());
        }
    // The soil-layer mapping: from the first variable's share to the end of the last one's.
    const auto* layers = static_cast<const unsigned char*>(s.St_pdk_L.front()->Block());
    const std::size_t layerBytes =
        static_cast<std::size_t>(static_cast<const unsigned char*>(s.St_pdk_L.back()->Block()) +
                                 s.St_pdk_L.back()->BlockBytes() - layers);
    const uint64_t before = CommittedBytes(layers, layerBytes);
    for (const auto& v : s.St_pdk_L)
        for (int day = 1; day <= 365; ++day) v->Setx(1, 3, 1970, day, 2.0f);
    for (const auto& v : s.St_pdk_L) {
        EXPECT_EQ(v->Getx(1, 3, 1970, 200), 2.0f);
        EXPECT_EQ(v->Getx(1, 4, 1970, 200), 0.0f);
        EXPECT_EQ(v->Getx(2, 3, 1970, 200), 0.0f);
    }
    // One year of one layer is 1,468 bytes: at most two pages each.
    const uint64_t committed = CommittedBytes(layers, layerBytes) - before;
    EXPECT_GE(committed, s.St_pdk_L.size() * 1468);
    EXPECT_LE(committed, s.St_pdk_L.size() * 2 * os::PageSize());
}

TEST(Storage, IndexesOutsideTheSizedRangeRaise) {
    TSt_data v;
    v.SetDates(MakeStorageDates(EncodeDate(2000, 3, 1), EncodeDate(2001, 3, 1)));
    v.Initx(2, 0);
    v.Setx(2, 0, 2001, 366, 1.0f);
    EXPECT_EQ(v.Getx(2, 0, 2001, 366), 1.0f);
    struct Case {
        int item, sub, year, day;
    };
    for (const Case c : {Case{3, 0, 2000, 1},
                         {-1, 0, 2000, 1},
                         {0, 1, 2000, 1},
                         {0, 0, 1999, 1},
                         {0, 0, 2002, 1},
                         {0, 0, 2000, 367},
                         {0, 0, 2000, -1}}) {
        EXPECT_THROW(v.Setx(c.item, c.sub, c.year, c.day, 1.0f), rtl::ERangeError);
        EXPECT_THROW(v.Getx(c.item, c.sub, c.year, c.day), rtl::ERangeError);
    }
    EXPECT_THROW(v.CalcTotals(3, 0, std::vector<Single>(4)), rtl::ERangeError);
    EXPECT_THROW(v.CalcTotals(2, 0, std::vector<Single>(2)), rtl::EArgumentError);
}

TEST(OutputVars, SlotFamiliesAndNumbers) {
    EXPECT_EQ(SlotVar(poTotalDwt_ps, 1), 22);
    EXPECT_EQ(SlotVar(poLAIdead_ps, 8), 77);
    EXPECT_EQ(SlotVar(poGLFN_ps, 8), 98);
    EXPECT_THROW(SlotVar(poShootN_ps, 0), rtl::ERangeError);
    EXPECT_THROW(SlotVar(poShootN_ps, 9), rtl::ERangeError);
}
