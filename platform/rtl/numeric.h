#pragma once
// The model's number types and rounding rules, and the floating-point guard.
//
// Invalid operations, division by zero and overflow run in the default masked mode, and the
// status flags tell what happened: `Guarded` gives a stated fallback where a calculation has one,
// and `CheckFloatingPoint` turns any flag raised during a simulated day into an `EModelError`.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/exceptions.h"

namespace rtl {

using Single = float;
using Double = double;
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "Extended must be the x87 80-bit format");

// A whole number held in a floating-point type, as int64. Where int64 has no such value (2^63 or
// more, below -2^63, an infinity, NaN) the answer is the x86-64 conversion instruction's: INT64_MIN
// with FE_INVALID raised, which the model's floating-point check then reports. In C++ that
// conversion is undefined, so the range is tested before it.
template <class F>
int64_t WholeToInt64(F x) {
    if (x >= F(-0x1p63) && x < F(0x1p63)) return static_cast<int64_t>(x);
    std::feraiseexcept(FE_INVALID);
    return INT64_MIN;
}

// Nearest integer, halves to even (the default rounding mode); never std::round.
inline int64_t Round(double x) {
    return WholeToInt64(std::nearbyint(x));
}
inline int64_t Round(long double x) {
    return WholeToInt64(std::nearbyint(x));
}
inline int64_t Round(float x) {
    return WholeToInt64(std::nearbyint(x));
}

// a * b / c in 64 bits, rounded to the nearest with halves away from zero; 0 for c = 0 (the
// scroll-position arithmetic of the grids).
inline int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

// Drops the fraction toward zero.
inline int64_t Trunc(double x) {
    return WholeToInt64(std::trunc(x));
}
inline int64_t Trunc(long double x) {
    return WholeToInt64(std::trunc(x));
}
inline int64_t Trunc(float x) {
    return WholeToInt64(std::trunc(x));
}

// The floating-point exceptions the model treats as errors: no finite result.
constexpr int kTrappedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

inline void ClearFloatingPointFlags() {
    std::feclearexcept(FE_ALL_EXCEPT);
}
inline bool TrappedFlagRaised() {
    return std::fetestexcept(kTrappedFlags) != 0;
}

// Evaluates `expr` with the flags cleared; returns `fallback` when the evaluation raised one of
// the trapped flags or gave a non-finite result. The caller's earlier flags are kept, so a daily
// check still sees what happened before the guarded evaluation.
template <class T, class F>
T Guarded(F&& expr, T fallback) {
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
    T value = static_cast<T>(expr());
    const bool failed = TrappedFlagRaised() || !std::isfinite(static_cast<long double>(value));
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    return failed ? fallback : value;
}

// Raises EModelError naming `where` when a trapped flag is set since the last clear, then clears.
void CheckFloatingPoint(const std::string& where);

}  // namespace rtl
