#pragma once
// Free numeric and calendar routines of the model: clamped comparisons, response curves, the
// non-rectangular hyperbola, date arithmetic, a sort and a percentile, random integers.
#include <cstdint>

#include "model/types.h"

namespace model {

Single MaxSingle(Single a, Single b);
Single MinSingle(Single a, Single b);
// (x/x_peak)^a · exp(a·(1 − x/x_peak)); 1 at x = x_peak.
Single PeakCurve(Single x, Single x_peak, Single a);
// lo + Trunc(r · (hi − lo + 1)) with r the model generator's next draw.
int RandomIntRange(int lo, int hi);
// Position of x between the bounds (either order), clamped to 0..1; a step at coinciding bounds.
Single RampFraction(Single x, Single b1, Single b2);
// The same day and month n years later; 29 February becomes 1 March first.
TDateTime AddYears(int n, TDateTime date);
// 1..366.
int DayOfYear(TDateTime date);
// Decodes the date and tells whether it is the last day of its month.
bool IsLastDayOfMonth(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day);
// Days of a month 1..12.
int DaysInMonth(int year, int month);
// Smaller root of th·P² − (al·I + Pmx)·P + al·I·Pmx = 0; the rectangular hyperbola for th ≤ 0.
Single NonRectHyperbola(Single I, Single al, Single Pmx, Single th);
Single TempResponse_q(Single T, Single Tmn, Single Tref, Single Topt, Single q);
Single TempResponse_beta(Single T, Single Tmn, Single Tmx, Single Topt, Single q);
// One beta curve evaluated at many points: the exponent of its upper end and its value at the
// optimum depend only on the curve and are taken once, so each point costs two powers instead of
// four. Gives TempResponse_beta's result bit for bit.
class TBetaCurve {
public:
    TBetaCurve() = default;
    TBetaCurve(Single Tmn, Single Tmx, Single Topt, Single q);
    // Whether the curve was made from these values (compared bit for bit).
    bool Of(Single Tmn, Single Tmx, Single Topt, Single q) const;
    // Whether no point of the curve can raise a trapped floating-point flag or give a result that
    // is not finite: ordinary-sized finite limits with Tmn < Topt <= Tmx and both exponents
    // between 0 and 64 (powers of at most 1e1940, inside extended range), and a value at the
    // optimum that did not underflow. The curve peaks at Topt, so a point's value is at most 1.
    bool Plain() const { return FPlain; }
    // The value at a finite T; a curve that is not plain evaluates in full.
    Single operator()(Single T) const;

private:
    Single FTmn = 0, FTmx = 0, FTopt = 0, Fq = 0;
    Extended Fr = 0;    // q·(Tmx − Topt)/(Topt − Tmn)
    Extended Fden = 0;  // (Topt − Tmn)^q · (Tmx − Topt)^r
    bool FPlain = false;
};
Single RiseToOne(Single x, Single lo, Single hi, Single q);
// Whether the date's day of year lies in the window from (d1, m1) to (d2, m2), which may run
// over the year end; a window whose start equals its end is the whole year.
bool InDateWindow(int d1, int m1, int d2, int m2, TDateTime date);
// Ascending sort of values[0..high] in place.
void ShellSortReals(double* values, int high);
// Sorts values[0..high] and returns the p-th percentile (p 1..100) as the model indexes it.
Single Percentile(double* values, int high, int p);

}  // namespace model
