/*
 * Checks the model's numerical, calendar, sorting, random-number and array helpers against values
 * worked by hand and against properties their results must have, such as a residual of zero or a
 * bit-for-bit match between two evaluations. Most tests are independent calls on literal inputs.
 * Two depend on state that outlives a call: the curve test clears the floating-point flags around
 * its evaluations, and the random test sets the seed before it draws. The index checks at the end
 * are compiled only when ZELTO_RANGE_CHECKS is defined.
 */
#include "model/routines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/rtl/dates.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/random.h"

using namespace model;
using rtl::EncodeDate;

TEST(Routines, RampFraction) {
    struct Case {
        float x, b1, b2, expected;
    };
    // Swapped bounds give the same rising ramp: with 10 and 0, x = 2.5 gives 2.5/10 = 0.25, not
    // 0.75. Equal bounds give a step that already counts x at the bound as 1.
    const Case cases[] = {
        {5, 5, 5, 1},
        {4.9f, 5, 5, 0},
        {5, 0, 10, 0.5f},
        {5, 10, 0, 0.5f},
        {-1, 0, 10, 0},
        {11, 0, 10, 1},
        {2.5f, 10, 0, 0.25f},
        {-5, -5, -5, 1},
        {-5.1f, -5, -5, 0},
        // Bounds within a relative 1e-5 are a step.
        {100.0f, 100.0f, 100.0005f, 1},
        {99.99f, 100.0f, 100.0005f, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(RampFraction(c.x, c.b1, c.b2), c.expected) << c.x << " " << c.b1 << " " << c.b2;
}

TEST(Routines, NonRectHyperbola) {
    // th = 0 is the rectangular hyperbola; I = 0 gives 0.
    EXPECT_FLOAT_EQ(NonRectHyperbola(1000, 0.05f, 30, 0), 0.05f * 1000 * 30 / (0.05f * 1000 + 30));
    EXPECT_FLOAT_EQ(NonRectHyperbola(0, 0.05f, 30, 0.8f), 0);
    EXPECT_FLOAT_EQ(NonRectHyperbola(0, 0.05f, 0, 0), 0);
    // th = 1 is the Blackman limit: min(al·I, Pmx).
    EXPECT_NEAR(NonRectHyperbola(1000, 0.05f, 30, 1), 30, 1e-3);
    // al·I = 5 is under Pmx here, so the slope limits; the case above has al·I = 50 and is held at
    // 30.
    EXPECT_NEAR(NonRectHyperbola(100, 0.05f, 30, 1), 5, 1e-3);
    // The result solves the quadratic.
    const float I = 800, al = 0.06f, Pmx = 25, th = 0.7f;
    const double P = NonRectHyperbola(I, al, Pmx, th);
    EXPECT_NEAR(th * P * P - (al * I + Pmx) * P + al * I * Pmx, 0.0, 1e-3);
    // The residual alone would accept either root. 0.7·P² − 73·P + 1200 is zero near 20.4 and
    // 83.8, and only the smaller lies under min(48, 25).
    EXPECT_LT(P, std::min(al * I, Pmx));
}

TEST(Routines, TemperatureResponses) {
    // TempResponse_q: 0 below Tmn, 1 at Tref, flat above Topt.
    EXPECT_FLOAT_EQ(TempResponse_q(2, 3, 20, 25, 2), 0);
    EXPECT_FLOAT_EQ(TempResponse_q(3, 3, 20, 25, 2), 0);
    EXPECT_FLOAT_EQ(TempResponse_q(20, 3, 20, 25, 2), 1);
    // The response is scaled to 1 at Tref = 20, not at its optimum, so the value at Topt = 25
    // exceeds 1 and serves as the yardstick for the checks at 35 and 24.
    const float peak = TempResponse_q(25, 3, 20, 25, 2);
    EXPECT_GT(peak, 1);
    EXPECT_FLOAT_EQ(TempResponse_q(35, 3, 20, 25, 2), peak);
    EXPECT_LT(TempResponse_q(24, 3, 20, 25, 2), peak);
    // TempResponse_beta: 1 at Topt, 0 at and beyond both ends.
    EXPECT_FLOAT_EQ(TempResponse_beta(25, 5, 40, 25, 2), 1);
    EXPECT_FLOAT_EQ(TempResponse_beta(5, 5, 40, 25, 2), 0);
    EXPECT_FLOAT_EQ(TempResponse_beta(40, 5, 40, 25, 2), 0);
    EXPECT_FLOAT_EQ(TempResponse_beta(41, 5, 40, 25, 2), 0);
    EXPECT_FLOAT_EQ(TempResponse_beta(4, 5, 40, 25, 2), 0);
    EXPECT_GT(TempResponse_beta(15, 5, 40, 25, 2), 0);
    EXPECT_LT(TempResponse_beta(15, 5, 40, 25, 2), 1);
}

// A curve made once gives TempResponse_beta's value bit for bit at every point, and a plain one
// raises no trapped floating-point flag anywhere; a curve outside the plain range (exponents over
// 64, an optimum at an end or outside, limits beyond 1e30) still gives the full evaluation.
TEST(Routines, BetaCurveMatchesTheFullEvaluation) {
    struct Case {
        float Tmn, Tmx, Topt, q;
        bool plain;
    };
    // The cases straddle the plain limits: q = 64 is plain and 65 is not, q = 0 is and −1 is not,
    // Topt equal to Tmx is and Topt equal to Tmn is not. A small q is not enough: q = 3 with Topt
    // at 0.001 in a range of 0 to 0.4 is not plain.
    const Case cases[] = {
        {0, 0.36f, 0.29f, 2, true},  {5, 40, 25, 2, true},       {0, 0.3f, 0.3f, 1.5f, true},
        {0, 0.4f, 0.001f, 3, false}, {-10, 10, 0, 0, true},      {0, 0.3f, 0.2f, 64, true},
        {0, 0.3f, 0.2f, 65, false},  {0, 0.3f, 0, 2, false},     {0, 0.3f, 0.31f, 2, false},
        {0, 2e30f, 1e30f, 2, false}, {0, 0.3f, 0.2f, -1, false}, {1e-30f, 1e-20f, 5e-21f, 60, true},
    };
    for (const Case& c : cases) {
        const TBetaCurve curve(c.Tmn, c.Tmx, c.Topt, c.q);
        EXPECT_EQ(curve.Plain(), c.plain) << c.Tmn << " " << c.Tmx << " " << c.Topt << " " << c.q;
        EXPECT_TRUE(curve.Of(c.Tmn, c.Tmx, c.Topt, c.q));
        // A curve must refuse parameters it was not made from, or a kept curve could be used after
        // q has changed.
        EXPECT_FALSE(curve.Of(c.Tmn, c.Tmx, c.Topt, c.q + 1));
        // Steps of a hundredth of the range, two of them beyond each end: for 5 to 40, T runs from
        // 4.3 to 40.7.
        for (int i = -2; i <= 102; ++i) {
            const float T = c.Tmn + (c.Tmx - c.Tmn) * static_cast<float>(i) / 100;
            if (!std::isfinite(T)) continue;
            rtl::ClearFloatingPointFlags();
            const float full = TempResponse_beta(T, c.Tmn, c.Tmx, c.Topt, c.q);
            // Flags stay raised until cleared, so those of the full evaluation must go before the
            // curve's own are tested.
            rtl::ClearFloatingPointFlags();
            const float once = curve(T);
            if (c.plain) {
                EXPECT_FALSE(rtl::TrappedFlagRaised()) << T;
                EXPECT_LE(once, 1.0f) << T;
            }
            // Comparing bits also tells −0 from 0 and lets equal NaNs match, which a float
            // comparison would not.
            EXPECT_EQ(std::bit_cast<uint32_t>(once), std::bit_cast<uint32_t>(full))
                << c.Tmn << " " << c.Tmx << " " << c.Topt << " " << c.q << " at " << T;
        }
    }
    rtl::ClearFloatingPointFlags();
}

TEST(Routines, RiseToOneAndPeakCurve) {
    EXPECT_FLOAT_EQ(RiseToOne(0, 0, 10, 2), 0);
    EXPECT_FLOAT_EQ(RiseToOne(-1, 0, 10, 2), 0);
    EXPECT_FLOAT_EQ(RiseToOne(10, 0, 10, 2), 1);
    EXPECT_FLOAT_EQ(RiseToOne(12, 0, 10, 2), 1);
    // Zero slope at hi: just below hi the value is within a hair of 1.
    EXPECT_NEAR(RiseToOne(9.99f, 0, 10, 2), 1, 1e-4);
    // Halfway up, a straight rise would give 0.5; this one gives 1 − 0.5² = 0.75.
    EXPECT_FLOAT_EQ(RiseToOne(5, 0, 10, 1), 0.75f);
    EXPECT_FLOAT_EQ(PeakCurve(4, 4, 3), 1);
    EXPECT_LT(PeakCurve(2, 4, 3), 1);
    EXPECT_LT(PeakCurve(6, 4, 3), 1);
}

TEST(Routines, InDateWindow) {
    struct Case {
        int d1, m1, d2, m2, y, m, d;
        bool expected;
    };
    // Both end days belong to the window, a window whose start falls later in the year than its
    // end runs over New Year, and equal ends mean the whole year, not a single day.
    const Case cases[] = {
        {1, 11, 31, 3, 2001, 12, 15, true},
        {1, 11, 31, 3, 2001, 2, 15, true},
        {1, 11, 31, 3, 2001, 6, 15, false},
        {1, 11, 31, 3, 2001, 11, 1, true},
        {1, 11, 31, 3, 2001, 3, 31, true},
        {1, 11, 31, 3, 2001, 4, 1, false},
        {1, 4, 30, 9, 2001, 6, 15, true},
        {1, 4, 30, 9, 2001, 10, 1, false},
        {5, 5, 5, 5, 2001, 1, 1, true},
        {5, 5, 5, 5, 2004, 8, 19, true},
        // In a leap year the bounds move with the date's own year.
        {1, 3, 31, 3, 2004, 3, 1, true},
        {1, 3, 31, 3, 2004, 2, 29, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InDateWindow(c.d1, c.m1, c.d2, c.m2, EncodeDate(c.y, c.m, c.d)), c.expected)
            << c.y << "-" << c.m << "-" << c.d;
    // A window bound of 29 February in a common year is an impossible date.
    EXPECT_THROW(InDateWindow(29, 2, 1, 6, EncodeDate(2001, 3, 1)), rtl::EConvertError);
}

TEST(Routines, CalendarHelpers) {
    EXPECT_EQ(AddYears(1, EncodeDate(2000, 2, 29)), EncodeDate(2001, 3, 1));
    // 2004 has a 29 February, yet the result is 1 March, as for a common target year.
    EXPECT_EQ(AddYears(4, EncodeDate(2000, 2, 29)), EncodeDate(2004, 3, 1));
    EXPECT_EQ(AddYears(-1, EncodeDate(2000, 6, 30)), EncodeDate(1999, 6, 30));
    EXPECT_EQ(DayOfYear(EncodeDate(2000, 12, 31)), 366);
    // The time of day is dropped, not rounded up into 1 January.
    EXPECT_EQ(DayOfYear(EncodeDate(2001, 12, 31) + 0.9), 365);
    EXPECT_EQ(DayOfYear(EncodeDate(2001, 1, 1)), 1);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2001, 9), 30);
    uint16_t y, m, d;
    EXPECT_TRUE(IsLastDayOfMonth(EncodeDate(2004, 2, 29), y, m, d));
    EXPECT_EQ(y, 2004);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    EXPECT_FALSE(IsLastDayOfMonth(EncodeDate(2004, 2, 28), y, m, d));
}

TEST(Routines, SortAndPercentile) {
    std::vector<double> v = {9, 3, 7, 1, 10, 5, 2, 8, 4, 6, 11};
    // The second argument is the last index, 10 for eleven values, not the count. (50 − 1)·10/99 =
    // 4.95 goes to index 5.
    EXPECT_FLOAT_EQ(Percentile(v.data(), 10, 50), 6);  // the sixth smallest
    // Percentile sorts the caller's array in place.
    for (size_t i = 0; i + 1 < v.size(); ++i) EXPECT_LE(v[i], v[i + 1]);
    EXPECT_FLOAT_EQ(Percentile(v.data(), 10, 1), 1);
    EXPECT_FLOAT_EQ(Percentile(v.data(), 10, 100), 11);
    // (90 − 1)·10/99 = 8.99 → index 9.
    EXPECT_FLOAT_EQ(Percentile(v.data(), 10, 90), 10);
    std::vector<double> one = {4.5};
    EXPECT_FLOAT_EQ(Percentile(one.data(), 0, 50), 4.5f);
    std::vector<double> dup = {3, 1, 3, 2, 1, 3, 2};
    // Again the last index: 6 for seven values.
    ShellSortReals(dup.data(), 6);
    EXPECT_EQ(dup, (std::vector<double>{1, 1, 2, 2, 3, 3, 3}));
}

TEST(Routines, RandomIntRangeFromSeedOne) {
    // The draws follow from the seed, so an extra draw before or between them would shift the
    // expected values.
    rtl::SetRandSeed(1);
    const int expected[] = {1, 21, 5, 7};
    for (int e : expected) EXPECT_EQ(RandomIntRange(1, 24), e);
}

TEST(Routines, VapourPressureAndAirDensity) {
    EXPECT_FLOAT_EQ(SatVapPressure(0), 611);
    EXPECT_NEAR(SatVapPressure(20), 2339, 5);
    // The slope is the derivative of the pressure.
    const float h = 0.01f;
    EXPECT_NEAR(SatVapPressureSlope(15), (SatVapPressure(15 + h) - SatVapPressure(15 - h)) / (2 * h), 0.5);
    EXPECT_FLOAT_EQ(AirDensity(20), 352.9f / 293.3f);
}

TEST(Types, ArraysKeepTheirBases) {
    TLayerArrayS layers{};
    layers[0] = 1;
    layers[32] = 2;
    EXPECT_EQ(layers.v[0], 1);
    EXPECT_EQ(layers.v[32], 2);
    TPdkArrayB pdk{};
    pdk[30] = true;
    // The array starts at 1, so element 30 is stored at position 29; the layer array above starts
    // at 0.
    EXPECT_TRUE(pdk.v[29]);
    TCSPatchLayerArrayS nu{};
    nu[2][csNH4][32] = 5;
    TCSPatchLayerArrayS copy = nu;
    EXPECT_EQ(copy[2][csNH4][32], 5);
    EXPECT_TRUE(copy == nu);
#ifdef ZELTO_RANGE_CHECKS
    // Each index is one step outside its range: above the last layer, below a base of 1, and above
    // the last patch.
    EXPECT_THROW(layers[33], rtl::ERangeError);
    EXPECT_THROW(pdk[0], rtl::ERangeError);
    EXPECT_THROW(nu[3][0][1], rtl::ERangeError);
#endif
}
