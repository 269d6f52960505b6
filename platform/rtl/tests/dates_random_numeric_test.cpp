/*
 * Exercises the day-number calendar, the seeded random generator, the float-to-int64 conversions
 * and the handling of floating-point faults. A day number is a double whose whole part counts days
 * from 1899-12-30 and whose fraction is the time of day. The numeric tests share the thread's
 * floating-point status flags, so the ones that end in CheckFloatingPoint clear the flags first;
 * otherwise a flag left by earlier work could decide their result.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/random.h"

using namespace rtl;

TEST(Dates, EncodeKnownDayNumbers) {
    struct Case {
        int y, m, d;
        double expected;
    };
    // 1900-03-01 is 61 because 1900 is not a leap year: January 1 is day 2, and 31 + 28 days
    // follow.
    const Case cases[] = {
        {1899, 12, 30, 0},       {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1900, 3, 1, 61},
        {2000, 1, 1, 36526},     {2000, 2, 29, 36585}, {2018, 1, 1, 43101}, {1, 1, 1, -693593},
        {9999, 12, 31, 2958465}, {1899, 12, 29, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.expected) << c.y << "-" << c.m << "-" << c.d;
        const DateParts p = DecodeDate(c.expected);
        EXPECT_EQ(p.year, c.y);
        EXPECT_EQ(p.month, c.m);
        EXPECT_EQ(p.day, c.d);
    }
}

TEST(Dates, ImpossibleDatesRaiseTheConversionError) {
    // Years run from 1 to 9999: 0 and 10000 are refused here, while the table of known days
    // accepts both ends.
    const int bad[][3] = {{2001, 2, 29}, {2000, 4, 31}, {2000, 13, 1}, {2000, 0, 1},
                          {0, 1, 1},     {10000, 1, 1}, {2000, 1, 0}};
    for (const auto& b : bad) {
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
        // The throwing and the non-throwing form must refuse the same dates.
        double out = 0;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out));
    }
    try {
        EncodeDate(2001, 2, 29);
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
}

TEST(Dates, LeapYearsMonthDaysAndDayOfYear) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(MonthDays(2000, 2), 29);
    EXPECT_EQ(MonthDays(1900, 2), 28);
    EXPECT_EQ(MonthDays(2001, 4), 30);
    EXPECT_EQ(DayOfTheYear(EncodeDate(2000, 12, 31)), 366);
    // March 1, 2001 is day 31 + 28 + 1 = 60; the 0.75 is a time of day and must not change the
    // day.
    EXPECT_EQ(DayOfTheYear(EncodeDate(2001, 3, 1) + 0.75), 60);
}

TEST(Dates, TimeOfDayRoundTrips) {
    // The time is 49530.25 of 86400 seconds, about 0.5733 of a day. Few such fractions are exact
    // in binary, so decoding has to absorb a tiny error to give back 250 ms.
    const double t = EncodeDate(2010, 6, 15) + EncodeTime(13, 45, 30, 250);
    const TimeParts p = DecodeTime(t);
    EXPECT_EQ(p.hour, 13);
    EXPECT_EQ(p.minute, 45);
    EXPECT_EQ(p.second, 30);
    EXPECT_EQ(p.millisecond, 250);
    EXPECT_EQ(DecodeDate(t).day, 15);
    // Hour 24 stands for the end of the day, 1.0, but one second beyond it is refused.
    EXPECT_THROW(EncodeTime(24, 0, 1, 0), EConvertError);
    EXPECT_EQ(EncodeTime(24, 0, 0, 0), 1.0);
}

TEST(Random, LinearCongruentialSequenceFromSeedOne) {
    SetRandSeed(1);
    // These values follow seed = seed * 134775813 + 1 modulo 2^32, starting from 1. Saved seeds
    // replay the same run only while this sequence holds.
    const uint32_t expected[] = {134775814u, 3698175007u, 870078620u, 1172187917u};
    for (uint32_t e : expected) {
        Random();
        EXPECT_EQ(RandSeed(), e);
    }
    // Every draw advances the seed, so it is set again before each formula is checked.
    SetRandSeed(1);
    EXPECT_DOUBLE_EQ(Random(), 134775814.0 / 4294967296.0);
    SetRandSeed(1);
    // The result is the high half of seed * range. Here 134775814 * 24 = 3234619536 is below 2^32,
    // which gives 0; the product needs 64 bits because larger seeds would overflow 32.
    EXPECT_EQ(Random(24), static_cast<int32_t>((uint64_t{134775814u} * 24u) >> 32));
}

TEST(Numeric, RoundHalvesToEvenAndTruncTowardZero) {
    // 2.4999 and 2.5001 show that only an exact half goes to the even neighbour.
    const double in[] = {0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, 2.5001};
    const int64_t rounded[] = {0, 2, 2, 0, -2, 2, 3};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(Round(in[i]), rounded[i]) << in[i];
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7f), 2);
}

// The processor's own conversions to int64: rounding under the current mode (nearest, halves to
// even) and truncating. Each gives INT64_MIN and raises FE_INVALID where int64 has no such value.
int64_t ProcessorRound(double x) {
    int64_t r;
    // The status flags are not among the operands, so volatile keeps the instruction even where
    // its result looks unused.
    asm volatile("cvtsd2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}
int64_t ProcessorTrunc(double x) {
    int64_t r;
    asm volatile("cvttsd2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}
int64_t ProcessorRound(float x) {
    int64_t r;
    asm volatile("cvtss2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}
int64_t ProcessorTrunc(float x) {
    int64_t r;
    asm volatile("cvttss2si %1, %0" : "=r"(r) : "x"(x));
    return r;
}
int64_t ProcessorRound(long double x) {
    int64_t r;
    // The instruction pops the x87 register stack; the "st" clobber tells the compiler that its
    // input is gone.
    asm volatile("fistpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
}
int64_t ProcessorTrunc(long double x) {
    int64_t r;
    // Truncates whatever the rounding mode is, so the control word need not be changed.
    asm volatile("fisttpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
}

// Round and Trunc give what the processor's conversion gives for every value, int64's bounds, the
// values that have no int64 and halves included, and raise FE_INVALID exactly where it does (and
// nothing else: a whole number converts exactly).
template <class F>
struct WholeCase {
    F x;
    std::optional<int64_t> round, trunc;  // none: int64 has no such value
};
constexpr std::nullopt_t kNone = std::nullopt;

template <class F>
void ExpectTheProcessorsConversions(std::initializer_list<WholeCase<F>> cases) {
    for (const WholeCase<F>& c : cases) {
        // Called through a pointer the compiler cannot see through, so that the conversion stays
        // between clearing and reading the flags (it does not order floating-point operations
        // against those calls otherwise).
        const auto convert = [&](int64_t (*how)(F)) {
            int64_t (*volatile opaque)(F) = how;
            std::feclearexcept(FE_ALL_EXCEPT);
            const int64_t value = opaque(c.x);
            // FE_INEXACT is left out because any fraction, such as 2.5, raises it in a normal
            // conversion.
            return std::pair{value,
                             std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW)};
        };
        // The parameter type of convert picks the overload of Round for F.
        const auto round = convert(&Round);
        const auto trunc = convert(&Trunc);
        const auto processorRound = convert(&ProcessorRound);
        const auto processorTrunc = convert(&ProcessorTrunc);
        EXPECT_EQ(round.first, processorRound.first) << c.x;
        EXPECT_EQ(trunc.first, processorTrunc.first) << c.x;
        EXPECT_EQ(round.second, processorRound.second) << c.x;
        EXPECT_EQ(trunc.second, processorTrunc.second) << c.x;
        // INT64_MIN is also the true answer for -2^63, so only the flag tells that value from a
        // failed conversion.
        const auto expected = [](std::optional<int64_t> value) {
            return value ? std::pair(*value, 0) : std::pair(INT64_MIN, FE_INVALID);
        };
        EXPECT_EQ(round, expected(c.round)) << c.x;
        EXPECT_EQ(trunc, expected(c.trunc)) << c.x;
    }
    // Rows without an answer leave FE_INVALID set, which a later CheckFloatingPoint would report.
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(Numeric, RoundAndTruncGiveTheProcessorsConversionAtAndBeyondInt64sBounds) {
    constexpr int64_t kMin = INT64_MIN, kMax = INT64_MAX;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double dBelow = std::nextafter(0x1p63, 0.0);  // 2^63 - 1024
    // The bounds are not symmetric: -2^63 is an int64, but 2^63 is one more than the largest.
    ExpectTheProcessorsConversions<double>({
        {2.5, 2, 2},
        {-2.5, -2, -2},
        {3.5, 4, 3},
        {-0.5, 0, 0},
        {-0x1p63, kMin, kMin},
        {dBelow, int64_t{0x7FFFFFFFFFFFFC00}, int64_t{0x7FFFFFFFFFFFFC00}},
        {0x1p63, kNone, kNone},
        {std::nextafter(-0x1p63, -inf), kNone, kNone},
        {1e300, kNone, kNone},
        {inf, kNone, kNone},
        {-inf, kNone, kNone},
        {nan, kNone, kNone},
        {-nan, kNone, kNone},
    });
    // A float has 24 significant bits, so its steps just below 2^63 are 2^39 wide.
    const float fBelow = std::nextafter(0x1p63f, 0.0f);  // 2^63 - 2^39
    ExpectTheProcessorsConversions<float>({
        {2.5f, 2, 2},
        {-1.5f, -2, -1},
        {-0x1p63f, kMin, kMin},
        {fBelow, int64_t{0x7FFFFF8000000000}, int64_t{0x7FFFFF8000000000}},
        {0x1p63f, kNone, kNone},
        {std::nextafter(-0x1p63f, -HUGE_VALF), kNone, kNone},
        {HUGE_VALF, kNone, kNone},
        {std::numeric_limits<float>::quiet_NaN(), kNone, kNone},
    });
    // Extended holds every int64 and the halves next to int64's ends.
    const long double lnan = std::numeric_limits<long double>::quiet_NaN();
    ExpectTheProcessorsConversions<long double>({
        {2.5L, 2, 2},
        {-3.5L, -4, -3},
        {-0x1p63L, kMin, kMin},
        {-0x1p63L + 0.5L, kMin, kMin + 1},  // the half rounds to the even end
        {0x1p63L - 1, kMax, kMax},
        {0x1p63L - 1.5L, kMax - 1, kMax - 1},
        {0x1p63L - 0.5L, kNone, kMax},  // rounds up to 2^63: no int64; truncates to the largest
        {0x1p63L, kNone, kNone},
        {-0x1p63L - 1, kNone, kNone},
        {1e4000L, kNone, kNone},
        {-HUGE_VALL, kNone, kNone},
        {HUGE_VALL, kNone, kNone},
        {lnan, kNone, kNone},
    });
}

TEST(Numeric, AConversionWithoutAnInt64AnswerReachesTheDailyCheck) {
    ClearFloatingPointFlags();
    // No exception comes from Trunc itself; the raised flag carries the fault to the check below.
    EXPECT_EQ(Trunc(std::numeric_limits<long double>::infinity()), INT64_MIN);
    EXPECT_THROW(CheckFloatingPoint("day 1"), EModelError);
    // The same INT64_MIN is a correct answer here and raises nothing. That day 2 passes also shows
    // that the throwing check cleared the flags.
    EXPECT_EQ(Round(-0x1p63L), INT64_MIN);
    EXPECT_NO_THROW(CheckFloatingPoint("day 2"));
}

TEST(Numeric, GuardedGivesTheFallbackOnTrappedOperations) {
    // Volatile operands force the arithmetic to happen at run time; folded constants would raise
    // no flag.
    volatile double zero = 0.0;
    volatile double big = 1e308;
    EXPECT_EQ(Guarded([&] { return 1.0 / zero; }, -1.0), -1.0);
    EXPECT_EQ(Guarded([&] { return std::sqrt(-1.0 + zero); }, 7.0), 7.0);
    // 1e309 exceeds the largest double, about 1.8e308, so this overflows.
    EXPECT_EQ(Guarded([&] { return big * 10.0; }, 3.0), 3.0);
    EXPECT_EQ(Guarded([&] { return 6.0 / (2.0 + zero); }, -1.0), 3.0);
}

TEST(Numeric, GuardedKeepsEarlierFlagsForTheDailyCheck) {
    ClearFloatingPointFlags();
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    // The division flag is already set, yet this body has no fault of its own and must return 2,
    // not the fallback.
    EXPECT_EQ(Guarded([&] { return 2.0 + zero; }, 0.0), 2.0);
    // The earlier flag has to survive Guarded, or the fault would go unreported.
    EXPECT_THROW(CheckFloatingPoint("day 1"), EModelError);
    EXPECT_NO_THROW(CheckFloatingPoint("day 2"));
}

TEST(Numeric, CheckFloatingPointNamesTheFault) {
    ClearFloatingPointFlags();
    volatile double x = -1.0;
    volatile double r = std::sqrt(x);
    (void)r;
    try {
        CheckFloatingPoint("soil water");
        FAIL();
    } catch (const EModelError& e) {
        EXPECT_STREQ(e.what(), "Invalid floating point operation in soil water");
    }
    // Underflow and inexact results are not faults.
    volatile double tiny = 1e-308;
    // 1e-328 is below the smallest subnormal double, so the product underflows to zero.
    r = tiny * 1e-20;
    r = 1.0 / 3.0;
    EXPECT_NO_THROW(CheckFloatingPoint("x"));
}
