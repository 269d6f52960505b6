#pragma once
// The vocabulary every model component shares: element, species and pool enumerations, the
// fixed-size arrays indexed by them, by soil layer, horizon, slot, patch and hour, and the
// vapour-pressure and air-density formulas.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numeric.h"

namespace model {

using rtl::Double;
using rtl::Extended;
using rtl::Single;
using TDateTime = double;

enum TElement : int { elC, elN, elP, elS, elK };
enum TChemSpecies : int { csNO3, csNH4, csPO4, csSO4, csK };
enum TOMPool : int { Fast, Slow, Inert };

constexpr int kElementCount = 5;
constexpr int kMaxLayers = 32;
constexpr int kMaxHorizons = 3;
constexpr int kPatchClasses = 3;
constexpr int kMaxSlots = 8;
constexpr int kMaxPaddocks = 30;
constexpr int kHoursPerDay = 24;
constexpr int kDatedListSize = 4000;
constexpr int kDaysOfYear = 366;

[[noreturn]] void RaiseRangeError(int index, int low, int high);

// A fixed array over the inclusive index range Low..High, copied by value like the model's
// records. Indexes are checked in debug and sanitizer builds: the model's tables have odd bases
// (0..32, 1..30, 1..8) and an off-by-one there would otherwise corrupt a neighbouring field.
template <class T, int Low, int High>
struct RArray {
    static_assert(High >= Low);
    static constexpr int low = Low;
    static constexpr int high = High;
    static constexpr int count = High - Low + 1;

    T v[count]{};

    T& operator[](int i) {
#ifdef ZELTO_RANGE_CHECKS
        if (i < Low || i > High) RaiseRangeError(i, Low, High);
#endif
        return v[i - Low];
    }
    const T& operator[](int i) const {
#ifdef ZELTO_RANGE_CHECKS
        if (i < Low || i > High) RaiseRangeError(i, Low, High);
#endif
        return v[i - Low];
    }
    void fill(const T& value) {
        std::fill(std::begin(v), std::end(v), value);
    }
    T* begin() {
        return v;
    }
    T* end() {
        return v + count;
    }
    const T* begin() const {
        return v;
    }
    const T* end() const {
        return v + count;
    }
    bool operator==(const RArray&) const = default;
};

// An array over Low..High whose entries read as one fill value until written. Only the entries
// up to the highest one written take memory, so a table sized for the longest possible climate
// costs nothing where a run never writes it (a plant's daily stress factors, eight slots in each
// of 30 paddocks, are written only for species with temperature stress and only for the stored
// days). Reads and writes give exactly what a plain array would hold.
template <class T, int Low, int High>
class RFillArray {
public:
    static_assert(High >= Low);
    static constexpr int low = Low;
    static constexpr int high = High;

    explicit RFillArray(const T& value = T{}) : fillValue(value) {}

    T operator[](int i) const {
        Check(i);
        const auto k = static_cast<std::size_t>(i - Low);
        return k < written.size() ? written[k] : fillValue;
    }
    // Writable access materialises the entries up to i with the fill value.
    T& operator[](int i) {
        Check(i);
        const auto k = static_cast<std::size_t>(i - Low);
        if (k >= written.size()) written.resize(k + 1, fillValue);
        return written[k];
    }
    void fill(const T& value) {
        written.clear();
        written.shrink_to_fit();
        fillValue = value;
    }
    // Room for the entries up to i, so that a walk writing them in order allocates once.
    void reserve(int i) {
        Check(i);
        written.reserve(static_cast<std::size_t>(i - Low) + 1);
    }
    bool operator==(const RFillArray& other) const {
        for (int i = Low; i <= High; ++i)
            if (!((*this)[i] == other[i])) return false;
        return true;
    }

private:
    static void Check([[maybe_unused]] int i) {
#ifdef ZELTO_RANGE_CHECKS
        if (i < Low || i > High) RaiseRangeError(i, Low, High);
#endif
    }
    T fillValue;
    std::vector<T> written;
};

// Sets every scalar of a (possibly nested) array to zero.
template <class A>
void ZeroArray(A& a) {
    a = A{};
}

using TElArrayS = RArray<Single, elC, elK>;
using TElArrayB = RArray<bool, elC, elK>;
using TCSArrayS = RArray<Single, csNO3, csK>;
using TOMPoolArrayS = RArray<Single, Fast, Inert>;
using TOMPoolElArrayS = RArray<TElArrayS, Fast, Inert>;
using TLayerArrayS = RArray<Single, 0, kMaxLayers>;  // entry 0 is 0 in whole-profile routines
using TLayerArrayI = RArray<int, 1, kMaxLayers>;
using THorizonArrayS = RArray<Single, 1, kMaxHorizons>;
using TLayerArray1S = RArray<Single, 1, kMaxLayers>;
using TPoolLayerArrayS = RArray<TLayerArray1S, Fast, Inert>;
using TElLayerArrayS = RArray<TLayerArray1S, elC, elK>;
using TPoolElLayerArrayS = RArray<TElLayerArrayS, Fast, Inert>;
using TCSLayerArrayS = RArray<TLayerArray1S, csNO3, csK>;
using TCSPatchLayerArrayS = RArray<TCSLayerArrayS, 0, kPatchClasses - 1>;
using TCSPatchArrayS = RArray<TCSArrayS, 0, kPatchClasses - 1>;
using TElPatchArrayS = RArray<TElArrayS, 0, kPatchClasses - 1>;
using TPdkArrayS = RArray<Single, 0, kMaxSlots>;  // entry 0 holds the sum over slots 1..8
using TPdkElArrayS = RArray<TPdkArrayS, elC, elK>;
using TPdkLayerArrayS = RArray<TLayerArrayS, 0, kMaxSlots>;
using TPdkArrayB = RArray<bool, 1, kMaxPaddocks>;
using TElArraySps = RArray<RArray<Single, 1, kMaxSlots>, elC, elK>;
using TpsArrayBool = RArray<bool, 1, kMaxSlots>;
using TSubDayArrayS = RArray<Single, 1, kHoursPerDay>;
using TDateArrayS = RArray<Single, 1, kDatedListSize>;
using TDateArrayI = RArray<int, 1, kDatedListSize>;
using TCSNDateArrayS = RArray<TDateArrayS, csNO3, csNH4>;  // NO3 and NH4 amounts by position
using TFeedOrderArrayI = RArray<int, 1, 6>;
using TDayOfYearArrayS = RArray<Single, 1, kDaysOfYear>;

// Saturated vapour pressure (Pa) at T (°C).
Single SatVapPressure(Single T);
// Its slope (Pa/K): the derivative of SatVapPressure.
Single SatVapPressureSlope(Single T);
// Density of air (kg/m³) at T (°C).
Single AirDensity(Single T);

}  // namespace model
