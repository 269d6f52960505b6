/*
 * Supplies the numeric helpers of the model: response curves, ramps, date tests, a random integer
 * and a percentile. The curves take Single arguments, do their arithmetic in Extended and narrow
 * the result once at the end. Dates are split and rebuilt through rtl, so the calendar rules stay
 * there. TBetaCurve holds the constant parts of TempResponse_beta between calls, and Percentile
 * depends on the order and rounding that ShellSortReals leaves behind.
 */
#include "model/routines.h"

#include <bit>
#include <cmath>
#include <utility>

#include "platform/rtl/dates.h"
#include "platform/rtl/random.h"

namespace model {

// A NaN in either argument makes the comparison false, so b is returned; MinSingle behaves alike.
Single MaxSingle(Single a, Single b) {
    return a > b ? a : b;
}
Single MinSingle(Single a, Single b) {
    return a < b ? a : b;
}

// Reaches exactly 1 at x = x_peak, where both factors are 1; with a = 1 and x twice x_peak it
// gives 2·exp(-1), about 0.74.
Single PeakCurve(Single x, Single x_peak, Single a) {
    const Extended r = static_cast<Extended>(x) / x_peak;
    return static_cast<Single>(std::pow(r, static_cast<Extended>(a)) * std::exp(a * (1.0L - r)));
}

// Both ends are included: for 1..6 a draw of 0.5 gives 1 + trunc(3.0) = 4.
int RandomIntRange(int lo, int hi) {
    const double r = rtl::Random();
    return lo + static_cast<int>(std::trunc(r * (hi - lo + 1)));
}

// The bounds may come in either order and the ramp still rises with x: x = 3 with bounds 6 and 2
// gives 0.25.
Single RampFraction(Single x, Single b1, Single b2) {
    const Single lo = MinSingle(b1, b2);
    const Single hi = MaxSingle(b1, b2);
    // Equal bounds are a step too: for negative bounds the relative test alone would divide by zero.
    if (lo * 1.00001f > hi || lo == hi) return x >= lo ? 1.0f : 0.0f;
    const Single f = static_cast<Single>((static_cast<Extended>(x) - lo) / (static_cast<Extended>(hi) - lo));
    return MinSingle(MaxSingle(f, 0.0f), 1.0f);
}

TDateTime AddYears(int n, TDateTime date) {
    rtl::DateParts p = rtl::DecodeDate(date);
    // Moved before the year changes, so EncodeDate never gets 29 February in a common year; a leap
    // target year also gives 1 March.
    if (p.month == 2 && p.day == 29) {
        p.month = 3;
        p.day = 1;
    }
    return rtl::EncodeDate(p.year + n, p.month, p.day);
}

int DayOfYear(TDateTime date) {
    return rtl::DayOfTheYear(date);
}

bool IsLastDayOfMonth(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
    const rtl::DateParts p = rtl::DecodeDate(date);
    year = static_cast<uint16_t>(p.year);
    month = static_cast<uint16_t>(p.month);
    day = static_cast<uint16_t>(p.day);
    return p.day == DaysInMonth(p.year, p.month);
}

int DaysInMonth(int year, int month) {
    return rtl::MonthDays(year, month);
}

// Smaller root P of th·P² - (al·I + Pmx)·P + al·I·Pmx = 0. With al·I = Pmx = 1, th = 1 gives 1 and
// th = 0 gives 0.5.
Single NonRectHyperbola(Single I, Single al, Single Pmx, Single th) {
    const Extended aI = static_cast<Extended>(al) * I;
    const Extended s = aI + Pmx;
    if (th > 0) {
        // Rounding can push the discriminant slightly below zero, hence the clamp before the root.
        const Extended disc = s * s - 4.0L * th * aI * Pmx;
        return static_cast<Single>((s - std::sqrt(std::max(disc, 0.0L))) / (2.0L * th));
    }
    // The quadratic would divide by zero at th = 0, so its limit is used, which needs a positive
    // sum.
    if (s <= 0) return 0.0f;
    return static_cast<Single>(aI * Pmx / s);
}

// Scaled to 1 at Tref (for Tref up to Topt) and held constant above Topt. Tref must differ from
// Tmn.
Single TempResponse_q(Single T, Single Tmn, Single Tref, Single Topt, Single q) {
    if (T < Tmn) return 0.0f;
    const Extended Tp = std::min(T, Topt);
    const Extended base = (Tp - Tmn) / (static_cast<Extended>(Tref) - Tmn);
    const Extended num = (static_cast<Extended>(Topt) - Tmn) + q * (Topt - Tp);
    const Extended den = (static_cast<Extended>(Topt) - Tmn) + static_cast<Extended>(q) * (Topt - Tref);
    return static_cast<Single>(std::pow(base, static_cast<Extended>(q)) * num / den);
}

Single TempResponse_beta(Single T, Single Tmn, Single Tmx, Single Topt, Single q) {
    if (T < Tmn || T > Tmx) return 0.0f;
    // This exponent puts the maximum at Topt, where the result is 1. For Tmn 0, Topt 30, Tmx 40
    // and q 3 it is 1, and T = 20 gives 160000/270000, about 0.59.
    const Extended r =
        static_cast<Extended>(q) * (static_cast<Extended>(Tmx) - Topt) / (static_cast<Extended>(Topt) - Tmn);
    const Extended num = std::pow(static_cast<Extended>(T) - Tmn, static_cast<Extended>(q)) *
                         std::pow(static_cast<Extended>(Tmx) - T, r);
    const Extended den = std::pow(static_cast<Extended>(Topt) - Tmn, static_cast<Extended>(q)) *
                         std::pow(static_cast<Extended>(Tmx) - Topt, r);
    return static_cast<Single>(num / den);
}

TBetaCurve::TBetaCurve(Single Tmn, Single Tmx, Single Topt, Single q)
    : FTmn(Tmn), FTmx(Tmx), FTopt(Topt), Fq(q) {
    constexpr Single kOrdinary = 1e30f;
    constexpr Extended kMaxExponent = 64;
    // A NaN fails these comparisons too, and Tmn < Topt keeps the divisor of Fr positive.
    const bool ordinary = std::abs(Tmn) < kOrdinary && std::abs(Tmx) < kOrdinary &&
                          std::abs(Topt) < kOrdinary && Tmn < Topt && Topt <= Tmx && q >= 0 &&
                          q <= kMaxExponent;
    if (!ordinary) return;
    Fr = static_cast<Extended>(q) * (static_cast<Extended>(Tmx) - Topt) / (static_cast<Extended>(Topt) - Tmn);
    if (!(Fr <= kMaxExponent)) return;
    Fden = std::pow(static_cast<Extended>(Topt) - Tmn, static_cast<Extended>(q)) *
           std::pow(static_cast<Extended>(Tmx) - Topt, Fr);
    // A zero, subnormal, infinite or NaN denominator keeps the curve on the full TempResponse_beta
    // calculation.
    FPlain = std::isnormal(Fden);
}

// Compares bit patterns, so a NaN parameter matches itself, while 0 and -0 count as different.
bool TBetaCurve::Of(Single Tmn, Single Tmx, Single Topt, Single q) const {
    const auto same = [](Single a, Single b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    };
    return same(FTmn, Tmn) && same(FTmx, Tmx) && same(FTopt, Topt) && same(Fq, q);
}

Single TBetaCurve::operator()(Single T) const {
    if (!FPlain) return TempResponse_beta(T, FTmn, FTmx, FTopt, Fq);
    if (T < FTmn || T > FTmx) return 0.0f;
    // Must keep the same operations as TempResponse_beta, or the two paths would give different
    // results.
    const Extended num = std::pow(static_cast<Extended>(T) - FTmn, static_cast<Extended>(Fq)) *
                         std::pow(static_cast<Extended>(FTmx) - T, Fr);
    return static_cast<Single>(num / Fden);
}

// Levels off with zero slope at hi; halfway with q = 1 it gives 0.5·1.5 = 0.75. Past the two
// guards hi exceeds lo, so span is positive.
Single RiseToOne(Single x, Single lo, Single hi, Single q) {
    if (x <= lo) return 0.0f;
    if (x >= hi) return 1.0f;
    const Extended span = static_cast<Extended>(hi) - lo;
    const Extended f = (static_cast<Extended>(x) - lo) / span;
    return static_cast<Single>(std::pow(f, static_cast<Extended>(q)) *
                               ((1.0L + q) * hi - lo - static_cast<Extended>(q) * x) / span);
}

bool InDateWindow(int d1, int m1, int d2, int m2, TDateTime date) {
    const int year = rtl::DecodeDate(date).year;
    const int a = DayOfYear(rtl::EncodeDate(year, m1, d1));
    const int b = DayOfYear(rtl::EncodeDate(year, m2, d2));
    const int c = DayOfYear(date);
    if (b > a) return a <= c && c <= b;
    // The window runs over New Year: 1 November to 28 February accepts 15 January because 15 <=
    // 59. Equal ends accept every day.
    return c >= a || c <= b;
}

// Here high is the last index, not the count.
void ShellSortReals(double* values, int high) {
    unsigned gap = static_cast<unsigned>(high) / 2;
    while (gap > 0) {
        const int g = static_cast<int>(gap);
        for (int i = 0; i <= high - g; ++i) {
            int j = i;
            while (j >= 0 && values[j] > values[j + g]) {
                // The value moving up is rounded to single precision on the way: percentiles of the
                // model's results are taken from the values as this sort leaves them.
                const Single moved = static_cast<Single>(values[j]);
                values[j] = values[j + g];
                values[j + g] = moved;
                // Stepping back stops at index 0, so j never turns negative and the loop ends only
                // on a pair already in order.
                j = j > g ? j - g : 0;
            }
        }
        gap /= 2;
    }
}

// Reorders the caller's array. p runs from 1 (smallest) to 100 (largest); with high = 10, p = 50
// gives 4.95, hence index 5.
Single Percentile(double* values, int high, int p) {
    ShellSortReals(values, high);
    const int index = static_cast<int>(rtl::Round(static_cast<double>(p - 1) * high / 99.0));
    return static_cast<Single>(values[index]);
}

}  // namespace model
