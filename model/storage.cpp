/*
 * Lays out, sizes and totals the stored daily output of a simulation run. Init turns the run's
 * dates and recording flags into item counts, compares the bytes needed with a limit, and only
 * then maps two zeroed blocks that it deals out to the variables of the four groups. Recorders
 * write values between Init and CalcTotals, which adds annual sums and the weighted item 0. The
 * sizing formula, the written flags and the dates are shared by these steps, so a change to one of
 * them must be carried through the others.
 */
#include "model/storage.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"

namespace model {

namespace {

// Dates that run backwards give 0 years rather than a negative count; 1990 to 1995 gives 6.
int YearsOf(const TStorage_dates& dates) {
    return std::max(0, dates.yr_end - dates.yr_start + 1);
}

}  // namespace

// The bounds in the message are inclusive, and a variable that has not been sized reports the
// empty range 0..-1.
void TSt_data::RaiseIndex(const char* what, int value, int low, int high) {
    throw rtl::ERangeError(std::string("Stored output ") + what + " " + std::to_string(value) + " outside " +
                           std::to_string(low) + ".." + std::to_string(high));
}

TStorage_dates MakeStorageDates(TDateTime dt_start, TDateTime dt_end) {
    TStorage_dates d;
    d.dt_start = dt_start;
    d.dt_end = dt_end;
    const rtl::DateParts s = rtl::DecodeDate(dt_start);
    const rtl::DateParts e = rtl::DecodeDate(dt_end);
    d.yr_start = static_cast<uint16_t>(s.year);
    d.yr_end = static_cast<uint16_t>(e.year);
    // A year counts as full only from 1 January to 31 December. A run from 15 March 1990 to 30
    // June 1995 gets 1991 as first full year and 1994 as last, so NoYrs_full is 4; a run from
    // March to June 1990 gets 1991 and 1989, so it is -1.
    d.yr_start_full = (s.month == 1 && s.day == 1) ? d.yr_start : static_cast<uint16_t>(d.yr_start + 1);
    d.yr_end_full = (e.month == 12 && e.day == 31) ? d.yr_end : static_cast<uint16_t>(d.yr_end - 1);
    d.NoYrs_full = static_cast<int32_t>(d.yr_end_full) - static_cast<int32_t>(d.yr_start_full) + 1;
    return d;
}

// ---------------------------------------------------------------------------------------------
// TSt_data

TSt_data::~TSt_data() {
    Release();
}

// FDates is kept on purpose: both Initx overloads call this first and then size the variable from
// those dates. For a caller's block only the pointer is dropped.
void TSt_data::Release() {
    FPages = os::ZeroPages();
    Fx = nullptr;
    FBytes = 0;
    FWritten.clear();
    FItems = FSubItems = FYears = 0;
}

// Takes highest indices, not counts, hence the + 1. Items 0..30 without sub-items over one year
// are 31 × 367 = 11377 values or 45508 bytes, which become 49152 with 4096-byte pages. Rounding to
// whole pages lets variables lie one after another in a shared mapping without sharing a page.
uint64_t TSt_data::BytesFor(int ItemNo, int SubItemNo, int years) {
    if (ItemNo < 0 || SubItemNo < 0 || years <= 0) return 0;
    const uint64_t values = static_cast<uint64_t>(ItemNo + 1) * static_cast<uint64_t>(SubItemNo + 1) *
                            static_cast<uint64_t>(years) * kStoredDays;
    const uint64_t page = os::PageSize();
    return (values * sizeof(Single) + page - 1) / page * page;
}

// SetDates must come first, because the year count is taken from FDates. Sizing again discards all
// earlier values.
void TSt_data::Initx(int ItemNo, int SubItemNo) {
    Release();
    if (ItemNo < 0 || SubItemNo < 0)
        throw rtl::EArgumentError("Stored output sized with a negative item or sub-item count");
    const uint64_t bytes = BytesFor(ItemNo, SubItemNo, YearsOf(FDates));
    if (bytes > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
    if (bytes > 0) {
        // A variable without sub-items has nearly every value written by the end of a run, so huge
        // pages cost no memory there and spare the recorder most of its page faults and TLB misses.
        // Layer variables keep small pages: a huge page would commit the neighbouring unused layers.
        FPages = os::ZeroPages(static_cast<std::size_t>(bytes),
                               SubItemNo == 0 ? os::ZeroPages::Pages::Huge : os::ZeroPages::Pages::Small);
    }
    Size(ItemNo, SubItemNo, static_cast<Single*>(FPages.data()), static_cast<std::size_t>(bytes));
}

void TSt_data::Initx(int ItemNo, int SubItemNo, Single* block) {
    Release();
    if (ItemNo < 0 || SubItemNo < 0)
        throw rtl::EArgumentError("Stored output sized with a negative item or sub-item count");
    Size(ItemNo, SubItemNo, block, static_cast<std::size_t>(BytesFor(ItemNo, SubItemNo, YearsOf(FDates))));
}

// Expects a block that holds zeros. When the dates cover no years Fx is null and FYears is 0, so
// Offset rejects every year and the loops of CalcTotals do nothing.
void TSt_data::Size(int ItemNo, int SubItemNo, Single* block, std::size_t bytes) {
    const int years = YearsOf(FDates);
    Fx = bytes > 0 ? block : nullptr;
    FBytes = bytes;
    FItems = ItemNo + 1;
    FSubItems = SubItemNo + 1;
    FYears = years;
    // One flag stands for an item's sub-item over all years, so a value written in any year marks
    // the whole run of years as written.
    FWritten.assign(static_cast<std::size_t>(FItems) * static_cast<std::size_t>(FSubItems), 0);
}

bool TSt_data::Written(int ItemNo, int SubItemNo) const {
    if (ItemNo < 0 || ItemNo >= FItems) RaiseIndex("item", ItemNo, 0, FItems - 1);
    if (SubItemNo < 0 || SubItemNo >= FSubItems) RaiseIndex("sub-item", SubItemNo, 0, FSubItems - 1);
    return FWritten[RowNo(ItemNo, SubItemNo)] != 0;
}

// The order within a year matters: day 0 is cleared, the items are summed over their days, and
// then item 0 is built from them, day 0 included. Item_mx and SubItem_mx are highest indices and
// may be lower than the sized ones.
void TSt_data::CalcTotals(int Item_mx, int SubItem_mx, std::span<const Single> w) {
    if (Item_mx < 0 || Item_mx >= FItems) RaiseIndex("item", Item_mx, 0, FItems - 1);
    if (SubItem_mx < 0 || SubItem_mx >= FSubItems) RaiseIndex("sub-item", SubItem_mx, 0, FSubItems - 1);
    // w[0] is never read, and without items beyond 0 the weights may be empty.
    if (Item_mx >= 1 && w.size() <= static_cast<std::size_t>(Item_mx))
        throw rtl::EArgumentError("Too few weights for the stored output's items");

    // Rows never written hold zeros and are left alone, so that totals commit no memory for them.
    auto written = [this](int item, int sub) { return FWritten[RowNo(item, sub)] != 0; };
    for (int yi = 0; yi < FYears; ++yi) {
        const int lastDay = rtl::IsLeapYear(FDates.yr_start + yi) ? 366 : 365;

        // Sub-items above 0 get no annual sum, so their day 0 ends as 0 whatever was stored there.
        for (int item = 0; item <= Item_mx; ++item)
            for (int sub = 0; sub <= SubItem_mx; ++sub)
                if (written(item, sub)) Row(item, sub, yi)[0] = 0;

        // When there are items beyond 0, item 0 takes its annual sum from their weighted sums
        // below; a variable with item 0 alone, such as a climate one, is summed directly. The sum
        // is kept in Extended and narrowed once at the end.
        for (int item = Item_mx == 0 ? 0 : 1; item <= Item_mx; ++item) {
            if (!written(item, 0)) continue;
            Single* row = Row(item, 0, yi);
            Extended sum = 0;
            for (int d = 1; d <= lastDay; ++d) sum += row[d];
            row[0] = static_cast<Single>(sum);
        }

        if (Item_mx < 1) continue;
        // Item 0 is rebuilt from its items, so totalling twice gives the same result. The first
        // item's share is stored as it is, which keeps a single paddock's item 0 identical to its
        // item 1 even for a negative zero.
        for (int sub = 0; sub <= SubItem_mx; ++sub) {
            bool any = false;
            for (int j = 1; j <= Item_mx && !any; ++j) any = written(j, sub);
            if (!any && !written(0, sub)) continue;
            // Without this flag Getx would return 0 for the total even though the row holds
            // values.
            FWritten[RowNo(0, sub)] = 1;
            Single* total = Row(0, sub, yi);
            // With weights 0.25 and 0.75 and a day's values 8 and 4, item 1 sets the total to 2
            // and item 2 raises it to 5.
            for (int j = 1; j <= Item_mx; ++j) {
                const Extended wj = w[static_cast<std::size_t>(j)];
                // An unwritten item counts as zeros without its pages being read. For item 1 the
                // total must still be cleared, or a second totalling would add to the old result.
                if (!written(j, sub)) {
                    // Adding a zero share only turns a negative zero into a positive one.
                    for (int d = 0; d <= lastDay; ++d)
                        if (j == 1 || std::bit_cast<uint32_t>(total[d]) == 0x80000000u) total[d] = 0.0f;
                    continue;
                }
                const Single* row = Row(j, sub, yi);
                if (j == 1) {
                    for (int d = 0; d <= lastDay; ++d) total[d] = static_cast<Single>(row[d] * wj);
                } else {
                    for (int d = 0; d <= lastDay; ++d) total[d] = static_cast<Single>(total[d] + row[d] * wj);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TStorage

void TStorage::Clear() {
    // The variables hold bare pointers into the two mappings, so they are destroyed before the
    // mappings are released.
    St_pdk.clear();
    St_pdk_L.clear();
    St_an.clear();
    St_clm.clear();
    FWholeRows = os::ZeroPages();
    FLayerRows = os::ZeroPages();
}

// Rounds each variable up to whole pages separately, matching how Init advances through the
// blocks; the climate has item 0 alone.
uint64_t TStorage::RequiredBytes(const TStorage_dates& dates, int noPdks, int noAns, bool includePatches) {
    const int years = YearsOf(dates);
    const int layerVars = includePatches ? kPdkLayerOutVarCountPatches : kPdkLayerOutVarCount;
    return kPdkOutVarCount * TSt_data::BytesFor(noPdks, 0, years) +
           layerVars * TSt_data::BytesFor(noPdks, kMaxLayers, years) +
           kAnOutVarCount * TSt_data::BytesFor(noAns, 0, years) +
           kClmOutVarCount * TSt_data::BytesFor(0, 0, years);
}

uint64_t TStorage::UsedBytes(const TStorage_dates& dates, int noPdks, int noAns, bool includePatches,
                             int noLayers) {
    const uint64_t all = RequiredBytes(dates, noPdks, noAns, includePatches);
    if (noLayers >= kMaxLayers) return all;
    // A variable's rows lie item by item, each item's layers side by side from sub-item 0: an
    // item's written layers are one run of rows, which may start and end inside a page.
    const int years = YearsOf(dates);
    const int layerVars = includePatches ? kPdkLayerOutVarCountPatches : kPdkLayerOutVarCount;
    const uint64_t layerRows = layerVars * TSt_data::BytesFor(noPdks, kMaxLayers, years);
    // The extra page per item covers a run of rows that starts inside a page. Two layers over one
    // year are 3 × 367 × 4 = 4404 bytes, two 4096-byte pages when aligned but up to three when
    // not.
    const uint64_t written = layerVars * static_cast<uint64_t>(noPdks + 1) *
                             (TSt_data::BytesFor(0, std::max(noLayers, 0), years) + os::PageSize());
    // For small stores the page allowance can exceed what is mapped, so the estimate is capped at
    // the layer variables' full size.
    return all - layerRows + std::min(layerRows, written);
}

uint64_t TStorage::AvailableMemory() {
    return os::AvailableMemory();
}

bool TStorage::Init(const TStorageRunInfo& run) {
    FDates = MakeStorageDates(run.dt_start, run.dt_end);
    // The previous run's mappings go before the room is measured, so they do not count against the
    // new run.
    Clear();
    FIncludePatches = run.IncludePatches;
    const int layerVars = FIncludePatches ? kPdkLayerOutVarCountPatches : kPdkLayerOutVarCount;

    FNoPdks = 0;
    for (bool included : IncludePdk) FNoPdks += included ? 1 : 0;
    // A single-paddock run has one item whatever the flags say; the flags themselves are not
    // changed.
    if (run.SinglePdkSim) FNoPdks = 1;
    FNoAns = 0;
    for (bool included : IncludeAn) FNoAns += included ? 1 : 0;

    // Saturates at the largest value, so that a huge extra need cannot wrap round to a small sum
    // and pass the limit check.
    const auto sum = [](uint64_t a, uint64_t b) {
        return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
    };
    // Both needs are consumed here even if this call then refuses the run, so a retry must set
    // them again.
    const uint64_t other = std::exchange(FOtherNeeds, 0);
    const uint64_t addressOnly = std::exchange(FAddressOnly, 0);
    FNeededMemory = sum(UsedBytes(FDates, FNoPdks, FNoAns, FIncludePatches, run.NoLayers), other);
    FNeededAddress = sum(sum(RequiredBytes(FDates, FNoPdks, FNoAns, FIncludePatches), other), addressOnly);
    FNeeded = FNeededMemory;
    // A limit set by the caller replaces both the memory and the address-space measurements.
    if (FMemoryLimit != 0) {
        FLimit = FMemoryLimit;
        if (FNeeded > FLimit) return false;
    } else {
        // A limit of memory (the machine's, a control group's) counts what the run writes; an
        // address-space limit what it maps, written or not.
        FLimit = os::MemoryRoom();
        if (FNeeded > FLimit) return false;
        const uint64_t room = os::AddressSpaceLeft();
        if (FNeededAddress > room) {
            FNeeded = FNeededAddress;
            FLimit = room;
            return false;
        }
    }

    // Each variable takes its page-aligned share of one of the two mappings.
    const int years = YearsOf(FDates);
    // next is taken by reference and moves on by exactly BytesFor, so successive calls with the
    // same pointer fill one mapping without gaps or overlap.
    auto fill = [this, years](TSt_array& group, int count, int items, int subItems, unsigned char*& next) {
        group.reserve(static_cast<std::size_t>(count));
        for (int v = 0; v < count; ++v) {
            auto data = std::make_unique<TSt_data>();
            // Must precede Initx, which takes the number of years from these dates.
            data->SetDates(FDates);
            data->Initx(items, subItems, reinterpret_cast<Single*>(next));
            next += TSt_data::BytesFor(items, subItems, years);
            group.push_back(std::move(data));
        }
    };
    try {
        const uint64_t layerBytes = layerVars * TSt_data::BytesFor(FNoPdks, kMaxLayers, years);
        const uint64_t wholeBytes = RequiredBytes(FDates, FNoPdks, FNoAns, FIncludePatches) - layerBytes;
        if (std::max(layerBytes, wholeBytes) > std::numeric_limits<std::size_t>::max())
            throw std::bad_alloc();
        FWholeRows = os::ZeroPages(static_cast<std::size_t>(wholeBytes), os::ZeroPages::Pages::Huge);
        FLayerRows = os::ZeroPages(static_cast<std::size_t>(layerBytes), os::ZeroPages::Pages::Small);
        auto* whole = static_cast<unsigned char*>(FWholeRows.data());
        auto* layer = static_cast<unsigned char*>(FLayerRows.data());
        fill(St_pdk, kPdkOutVarCount, FNoPdks, 0, whole);
        fill(St_pdk_L, layerVars, FNoPdks, kMaxLayers, layer);
        fill(St_an, kAnOutVarCount, FNoAns, 0, whole);
        fill(St_clm, kClmOutVarCount, 0, 0, whole);
    } catch (const std::bad_alloc&) {
        // Also drops groups that were already filled, since the failure can come part-way through
        // creating the variables.
        Clear();
        return false;
    }
    return true;
}

void TStorage::CalcTotals(const TStorageTotalsInfo& info) {
    // Weights of the recorded items; all 0 when the recorded total is not positive, so item 0
    // then stays 0 rather than dividing by zero.
    auto weights = [](int items, auto&& amountOfItem, Extended total) {
        std::vector<Single> w(static_cast<std::size_t>(items) + 1, 0.0f);
        if (total > 0)
            for (int k = 1; k <= items; ++k)
                w[static_cast<std::size_t>(k)] = static_cast<Single>(amountOfItem(k) / total);
        return w;
    };

    if (!St_pdk.empty()) {
        // Only recorded paddocks count, so the weights of the items add up to about 1: areas of
        // 10, 30, 20 and 40 give 0.1, 0.3, 0.2 and 0.4.
        Extended area = 0;
        for (int p = 1; p <= kMaxPaddocks; ++p)
            if (IncludePdk[p]) area += info.PdkArea[p];
        const std::vector<Single> w = weights(
            FNoPdks, [&](int k) -> Extended { return info.PdkArea[fnPdkNo(k)]; }, area);
        const int layers = std::clamp(info.NoLayers, 0, kMaxLayers);
        for (auto& v : St_pdk) v->CalcTotals(FNoPdks, 0, w);
        for (auto& v : St_pdk_L) v->CalcTotals(FNoPdks, layers, w);
    }
    if (!St_an.empty()) {
        // One set of weights, from the numbers passed in info, applies to all days of the run.
        Extended animals = 0;
        for (int a = 1; a <= kStoreAnimalSystems; ++a)
            if (IncludeAn[a]) animals += info.NoAnimals[a];
        const std::vector<Single> w = weights(
            FNoAns, [&](int k) -> Extended { return info.NoAnimals[fnAnNo(k)]; }, animals);
        for (auto& v : St_an) v->CalcTotals(FNoAns, 0, w);
    }
    for (auto& v : St_clm) v->CalcTotals(0, 0, {});
}

void TStorage::EndAt(TDateTime lastDay) {
    // The start date must stay as it was, because offsets are counted from its year. The variables
    // keep their sized year count.
    FDates = MakeStorageDates(FDates.dt_start, lastDay);
    for (TSt_array* group : {&St_pdk, &St_pdk_L, &St_an, &St_clm})
        for (auto& v : *group) v->SetDates(FDates);
}

// Items number the recorded paddocks in ascending order. With paddocks 2 and 5 recorded, paddock 5
// is item 2 and paddock 3 gives 0, which is also the index of the total.
int TStorage::fnItemNo_pdk(int pdk) const {
    if (pdk < 1 || pdk > kMaxPaddocks || !IncludePdk[pdk]) return 0;
    int item = 0;
    for (int p = 1; p <= pdk; ++p) item += IncludePdk[p] ? 1 : 0;
    return item;
}

int TStorage::fnPdkNo(int item) const {
    if (item < 1) return 0;
    int count = 0;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        count += IncludePdk[p] ? 1 : 0;
        if (count == item) return p;
    }
    // An item beyond the recorded paddocks ends here, so this result does not prove that the last
    // paddock is recorded.
    return kMaxPaddocks;
}

int TStorage::fnItemNo_an(int an) const {
    if (an < 1 || an > kStoreAnimalSystems || !IncludeAn[an]) return 0;
    int item = 0;
    for (int a = 1; a <= an; ++a) item += IncludeAn[a] ? 1 : 0;
    return item;
}

// Walks the flags as fnPdkNo does: with systems 3 and 4 recorded, item 2 is system 4, and an item
// past the recorded ones gives the last system number.
int TStorage::fnAnNo(int item) const {
    if (item < 1) return 0;
    int count = 0;
    for (int a = 1; a <= kStoreAnimalSystems; ++a) {
        count += IncludeAn[a] ? 1 : 0;
        if (count == item) return a;
    }
    return kStoreAnimalSystems;
}

}  // namespace model
