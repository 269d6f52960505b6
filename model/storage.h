#pragma once
// The daily output store of a run: one single-precision value per simulated day for every output
// variable of every recorded paddock, soil layer, animal system and the climate, with annual sums,
// area- and animal-weighted whole-farm totals and year-to-year statistics.
//
// Memory. A long run of a large farm needs gigabytes (30 paddocks, 7 layer variables of 33
// sub-items, 150 years: about 3 GB), most of which a smaller soil profile never writes. Each stored
// variable is therefore one anonymous mapping, laid out [item][sub-item][year][day] with the day
// fastest, so pages that are never written are never committed. Some kernels commit a page on its
// first read as well, so each variable also remembers which item and sub-item rows were ever
// written and neither reads nor totals the others. The store checks the whole size, with what the
// run needs beside it (the workbook of its results), against a limit before it maps anything, so
// a run that cannot fit is refused by Init instead of the process being killed half-way through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/output_vars.h"
#include "model/types.h"
#include "platform/os/memory.h"

namespace model {

class TQXsim;

constexpr int kStoreAnimalSystems = 17;
// Day 0 holds the annual sum, days 1..366 the days of the year.
constexpr int kStoredDays = 367;

// The run's dates and the calendar years they cover.
struct TStorage_dates {
    TDateTime dt_start = 0;
    TDateTime dt_end = 0;
    uint16_t yr_start = 0;
    uint16_t yr_end = 0;
    uint16_t yr_start_full = 0;  // first year that starts on 1 January inside the run
    uint16_t yr_end_full = 0;    // last year that ends on 31 December inside the run
    int32_t NoYrs_full = 0;      // zero or negative when the run holds no full calendar year
};

TStorage_dates MakeStorageDates(TDateTime dt_start, TDateTime dt_end);

// Statistic selectors of GetStats_mn and GetStats_doy; any other selector gives 0.
enum TStStatistic : int { stMean, stMax, stP95, stP90, stP75, stP50, stP25, stP10, stP5, stMin };

// One stored output variable: values by item, sub-item, calendar year and day of the year.
// Item 0 is the weighted total of items 1..n; day 0 of sub-item 0 is the annual sum.
class TSt_data {
public:
    TSt_data() = default;
    ~TSt_data();
    TSt_data(const TSt_data&) = delete;
    TSt_data& operator=(const TSt_data&) = delete;

    const TStorage_dates& Dates() const { return FDates; }
    void SetDates(const TStorage_dates& dates) { FDates = dates; }

    // Sizes the variable to items 0..ItemNo, sub-items 0..SubItemNo, the years of Dates and days
    // 0..366, every value 0. Raises std::bad_alloc when the memory cannot be mapped.
    void Initx(int ItemNo, int SubItemNo);
    // The same in BytesFor(ItemNo, SubItemNo, years) bytes of zero pages that the caller maps and
    // keeps until the variable is sized again or destroyed (the store maps all its variables at
    // once, so that ending a run is one unmapping, not hundreds).
    void Initx(int ItemNo, int SubItemNo, Single* block);
    // year is the calendar year, day the day of the year (0 the annual sum). An index outside the
    // sized range raises ERangeError.
    void Setx(int ItemNo, int SubItemNo, int year, int day, Single value) {
        const std::size_t at = Offset(ItemNo, SubItemNo, year, day);
        // Written once: the paddocks of a day are recorded side by side, and a store to these
        // neighbouring flags on every value would pass their cache line from thread to thread.
        uint8_t& written = FWritten[RowNo(ItemNo, SubItemNo)];
        if (written == 0) written = 1;
        Fx[at] = value;
    }
    Single Getx(int ItemNo, int SubItemNo, int year, int day) const {
        const std::size_t at = Offset(ItemNo, SubItemNo, year, day);
        return FWritten[RowNo(ItemNo, SubItemNo)] != 0 ? Fx[at] : 0.0f;
    }

    // Annual sums of sub-item 0 and, when Item_mx >= 1, item 0 := sum of item j × w[j] over
    // items 1..Item_mx for every day and sub-item 0..SubItem_mx. w needs entries 0..Item_mx.
    void CalcTotals(int Item_mx, int SubItem_mx, std::span<const Single> w);

    // Statistics over the full years of a month's total (month 1..12) and of a day of the year
    // (1..366); 0 when the run has fewer than ten full years.
    Single GetStats_mn(int ItemNo, int SubItemNo, int month, int statistic) const;
    Single GetStats_doy(int ItemNo, int SubItemNo, int day, int statistic) const;

    int ItemCount() const { return FItems; }
    int SubItemCount() const { return FSubItems; }
    int YearCount() const { return FYears; }
    // The mapped block and its length, for measuring what the variable has committed.
    const void* Block() const { return Fx; }
    // Whether any value of the item's sub-item was ever written; the others read as 0.
    bool Written(int ItemNo, int SubItemNo) const;
    std::size_t BlockBytes() const { return FBytes; }
    // Bytes a variable of items 0..ItemNo, sub-items 0..SubItemNo and `years` years maps.
    static uint64_t BytesFor(int ItemNo, int SubItemNo, int years);

private:
    [[noreturn]] static void RaiseIndex(const char* what, int value, int low, int high);
    // Index of a value in the block; every index is checked, since a wrong year or day from a
    // caller would otherwise write into another variable's row.
    std::size_t Offset(int ItemNo, int SubItemNo, int year, int day) const {
        if (ItemNo < 0 || ItemNo >= FItems) RaiseIndex("item", ItemNo, 0, FItems - 1);
        if (SubItemNo < 0 || SubItemNo >= FSubItems) RaiseIndex("sub-item", SubItemNo, 0, FSubItems - 1);
        const int yearIndex = year - FDates.yr_start;
        if (yearIndex < 0 || yearIndex >= FYears)
            RaiseIndex("year", year, FDates.yr_start, FDates.yr_start + FYears - 1);
        if (day < 0 || day >= kStoredDays) RaiseIndex("day", day, 0, kStoredDays - 1);
        return (RowNo(ItemNo, SubItemNo) * FYears + yearIndex) * kStoredDays + day;
    }
    std::size_t RowNo(int item, int sub) const { return static_cast<std::size_t>(item) * FSubItems + sub; }
    const Single* Row(int item, int sub, int yearIndex) const {
        return Fx + ((static_cast<std::size_t>(item) * FSubItems + sub) * FYears + yearIndex) * kStoredDays;
    }
    Single* Row(int item, int sub, int yearIndex) {
        return Fx + ((static_cast<std::size_t>(item) * FSubItems + sub) * FYears + yearIndex) * kStoredDays;
    }
    void Release();
    void Size(int ItemNo, int SubItemNo, Single* block, std::size_t bytes);
    // The samples of the full years; empty when there are fewer than ten.
    std::vector<double> MonthSamples(int ItemNo, int SubItemNo, int month) const;
    std::vector<double> DaySamples(int ItemNo, int SubItemNo, int day) const;

    TStorage_dates FDates;
    os::ZeroPages FPages;
    Single* Fx = nullptr;  // the values: FPages', or the caller's block
    std::size_t FBytes = 0;
    std::vector<uint8_t> FWritten;  // by item × sub-item
    int FItems = 0;
    int FSubItems = 0;
    int FYears = 0;
};

// The stored variables of one group, indexed by output-variable number.
using TSt_array = std::vector<std::unique_ptr<TSt_data>>;

// What the store takes from the simulation when it is initialised.
struct TStorageRunInfo {
    TDateTime dt_start = 0;
    TDateTime dt_end = 0;
    bool SinglePdkSim = false;
    bool IncludePatches = false;
    // The most soil layers a stored paddock has: the layer variables' rows past them are never
    // written and take no memory.
    int NoLayers = kMaxLayers;
};

// What the totals take from the simulation after the last day.
struct TStorageTotalsInfo {
    RArray<Single, 1, kMaxPaddocks> PdkArea{};           // paddock areas
    RArray<Single, 1, kStoreAnimalSystems> NoAnimals{};  // animals of each system at the end
    int NoLayers = 0;                                    // the simulation's layer count
};

class TStorage {
public:
    TStorage() = default;
    ~TStorage() { Clear(); }
    TStorage(const TStorage&) = delete;
    TStorage& operator=(const TStorage&) = delete;

    // The run loop's three calls for stQXsim. They read the simulation and are defined with the
    // daily recorders; each hands the simulation's values to the store's own operations below.
    bool Init();
    void SetStData();
    void CalcTotals();

    // Prepares the store for a run: frees the previous run, numbers and sizes every stored
    // variable. False, with every group empty, when the stored variables would exceed the memory
    // limit or cannot be mapped.
    bool Init(const TStorageRunInfo& run);
    // Annual sums and weighted totals of every group, once after the last recorded day.
    void CalcTotals(const TStorageTotalsInfo& info);
    // Ends the stored run at lastDay, for a run stopped early: the dates every variable gives its
    // readers end there, so the years it completed keep their sums and statistics and the days
    // after it are not shown. The values stay where they are.
    void EndAt(TDateTime lastDay);

    const TStorage_dates& Dates() const { return FDates; }
    void SetDates(TDateTime dt_start, TDateTime dt_end) { FDates = MakeStorageDates(dt_start, dt_end); }
    int NoPdks() const { return FNoPdks; }
    int NoAns() const { return FNoAns; }
    bool IncludePatches() const { return FIncludePatches; }
    // Stored number of a soil-layer variable in St_pdk_L, -1 when this run does not store it.
    int LayerVarNo(TPdkLayerOutVar v) const { return LayerOutVarNo(v, FIncludePatches); }

    // Item of a paddock 1..30 (0 for paddock 0 or one not recorded) and paddock of an item.
    int fnItemNo_pdk(int pdk) const;
    int fnPdkNo(int item) const;
    // The same for animal systems 1..17.
    int fnItemNo_an(int an) const;
    int fnAnNo(int item) const;

    // Bytes the stored variables may take; 0 (the default) stands for the memory available when
    // Init runs.
    void SetMemoryLimit(uint64_t bytes) { FMemoryLimit = bytes; }
    uint64_t MemoryLimit() const { return FMemoryLimit; }
    // Memory the run needs beside the stored variables while they are held (the export of the
    // results): bytes it writes, which count against every limit, and addressOnly, address space it
    // maps beside them without using it (thread stacks, room left in its mappings), which counts
    // against an address-space limit alone. Taken by the next Init only.
    void SetOtherNeeds(uint64_t bytes, uint64_t addressOnly = 0) {
        FOtherNeeds = bytes;
        FAddressOnly = addressOnly;
    }
    // What the last Init needed and the limit it measured that against, for a refusal to name:
    // the address space and the address-space limit when that limit refused it, else the memory
    // and the memory the process may still use.
    uint64_t NeededBytes() const { return FNeeded; }
    uint64_t LimitBytes() const { return FLimit; }
    // What the last Init needed of each: the memory the run writes (the stored variables' rows it
    // fills and the other needs), and the address space it maps (every stored variable's rows,
    // the other needs and the address-only room beside them).
    uint64_t NeededMemoryBytes() const { return FNeededMemory; }
    uint64_t NeededAddressBytes() const { return FNeededAddress; }
    // Memory the process can still use: MemAvailable, lowered by its control groups' limits and
    // its address-space limit.
    static uint64_t AvailableMemory();
    // Bytes the stored variables of a run map.
    static uint64_t RequiredBytes(const TStorage_dates& dates, int noPdks, int noAns, bool includePatches);
    // Bytes of them a run writes: all but the layer variables' rows below a paddock's last layer,
    // which stay on untouched small pages.
    static uint64_t UsedBytes(const TStorage_dates& dates, int noPdks, int noAns, bool includePatches,
                              int noLayers);

    TQXsim* stQXsim = nullptr;  // not owned
    RArray<bool, 1, kMaxPaddocks> IncludePdk{};
    RArray<bool, 1, kStoreAnimalSystems> IncludeAn{};
    TSt_array St_pdk;
    TSt_array St_pdk_L;
    TSt_array St_an;
    TSt_array St_clm;

private:
    void Clear();

    // The stored variables' values: those without sub-items, nearly every value of which a run
    // writes, on huge pages; the soil-layer variables, whose unused layers must stay uncommitted,
    // on small ones.
    os::ZeroPages FWholeRows;
    os::ZeroPages FLayerRows;
    TStorage_dates FDates;
    int FNoPdks = 0;
    int FNoAns = 0;
    bool FIncludePatches = false;
    uint64_t FMemoryLimit = 0;
    uint64_t FOtherNeeds = 0;
    uint64_t FAddressOnly = 0;
    uint64_t FNeeded = 0;
    uint64_t FLimit = 0;
    uint64_t FNeededMemory = 0;
    uint64_t FNeededAddress = 0;
};

}  // namespace model
