/*
 * Works out one animal's day: the energy it needs, what it eats, how its body changes and where
 * carbon and nitrogen go. No state is kept between calls; results come back in structs. CalcMEreq
 * must fill the requirements before Grow or GrowLact divides the energy eaten among them.
 * CalcIntakeLimits gives the capacities that CalcIntake uses up feed by feed, and PastureDiet
 * gives the preference sum needed both there and in CalcIntakePastureComponents. CalcDynamics
 * comes after growth because it reads the net weight changes.
 */
#include "reference_animal.h"

#include <cmath>

namespace reference {

using namespace model;

namespace {

// Equal to 1/0.45. FeedEnergy builds it into phi but not into ECH4, so CalcDynamics has to apply
// it to its methane terms itself.
constexpr Single kDM = 2.2222222222222222f;

// If either argument is NaN the comparison fails and the second argument is returned; Max behaves
// the same way, so argument order matters.
Single Min(Single a, Single b) {
    return a < b ? a : b;
}
Single Max(Single a, Single b) {
    return a > b ? a : b;
}

}  // namespace

// With r the relative position between lo and hi, this is r^q * (1 + q * (1 - r)), which reaches 1
// at hi with zero slope and so joins the flat part without a kink. For lo 0, hi 10, q 1 and x 5 it
// gives 0.5 * 15 / 10 = 0.75. The two early returns also keep lo == hi away from the division.
Single RiseToOne(Single x, Single lo, Single hi, Single q) {
    if (x <= lo) return 0;
    if (x >= hi) return 1;
    const Single r = (x - lo) / (hi - lo);
    return std::pow(r, q) * ((1 + q) * hi - lo - q * x) / (hi - lo);
}

// Equals 1 at x_peak for whatever a; a larger a makes the peak narrower. With a = 1, twice the
// peak position gives 2 * exp(-1), about 0.74.
Single PeakCurve(Single x, Single x_peak, Single a) {
    const Single r = x / x_peak;
    return std::pow(r, a) * std::exp(a * (1 - r));
}

TFeedEnergy FeedEnergy(const TAnimalParams& p, Single fF, Single fP, Single fS, Single digF) {
    TFeedEnergy e;
    e.dig = digF * fF + 0.85f * fP + 0.85f * fS;
    Single ech4 = 0;
    // A zero reference switches methane off instead of dividing by zero, and the sign test below
    // keeps a negative ratio out of the square root.
    if (p.fF_pas_CH4_ref != 0) {
        const Single ratio = fF / p.fF_pas_CH4_ref;
        if (ratio >= 0) ech4 = std::sqrt(ratio) * e.dig * 18.45f * p.lamCH4ref;
    }
    e.ECH4 = ech4;
    e.phi = (18.45f * e.dig - ech4 - (0.136f * fP - p.fBN * p.muB) * p.E_UN) * kDM;
    // A NaN or infinite density becomes 0, which Feeder::Pasture treats as nothing worth grazing.
    if (!std::isfinite(e.phi)) e.phi = 0;
    return e;
}

// Saturating curve that starts at half its ceiling, not at zero. With q_dig_I = 9 it gives 0.5 of
// fn_Idig_mx at D = 0 and 0.9 of it at D = dig_h.
Single Fn_I_dig_sf(const TAnimalParams& p, Single D) {
    const Single q = std::pow(p.q_dig_I, D / p.dig_h);
    return p.fn_Idig_mx * q / (1 + q);
}

// Also still at half its ceiling when W is 0, so it can't stop grazing on bare ground;
// Feeder::Pasture does that with its residual test and its cap on the mass available.
Single Fn_I_Wpas_sf(const TAnimalParams& p, Single W) {
    const Single q = std::pow(p.q_pas_I, W / p.Wpas_h_I);
    return p.fn_Ipas_mx * q / (1 + q);
}

Single Fn_Iage(const TAnimalParams& p, bool mature, int days) {
    if (mature) return 1;
    return RiseToOne(static_cast<Single>(days), 0, static_cast<Single>(p.intake_days_mx), p.intake_days_sf);
}

Single Fn_IWref(const TAnimalI_Wref& ref, bool mature, bool includeGrowth, Single W_P) {
    if (mature) return includeGrowth ? ref.Imx_pas_ref : ref.arr_I_pas_ref[100];
    int k = 0;
    Single best = std::fabs(W_P - ref.arrWP[0]);
    for (int i = 1; i <= 100; ++i) {
        const Single d = std::fabs(W_P - ref.arrWP[i]);
        if (d < best) {
            best = d;
            k = i;
        }
    }
    int n = W_P < ref.arrWP[k] ? k - 1 : k + 1;
    // Outside the table the neighbour index clamps back onto k, and the end value is returned
    // without extrapolation.
    if (n < 0) n = 0;
    if (n > 100) n = 100;
    // Repeated weights, as on a levelled-off stretch of the table, would otherwise divide by zero.
    if (n == k || ref.arrWP[n] == ref.arrWP[k]) return ref.arr_I_pas_ref[k];
    return ref.arr_I_pas_ref[k] + (ref.arr_I_pas_ref[n] - ref.arr_I_pas_ref[k]) * (W_P - ref.arrWP[k]) /
                                      (ref.arrWP[n] - ref.arrWP[k]);
}

// Multiplier on intake that peaks at Ilact_mx_sf on day Ilact_dymx. The exponent changes there,
// but PeakCurve is 1 at its peak for both, so the two halves meet. Before day 1 the result is 0,
// not 1, so it must not be applied to an animal that isn't lactating.
Single Fn_ILact(const TAnimalParams& p, int day) {
    if (day < 1) return 0;
    const Single a = day <= p.Ilact_dymx ? p.Ilact_al_1 : p.Ilact_al_2;
    return 1 +
           (p.Ilact_mx_sf - 1) * PeakCurve(static_cast<Single>(day), static_cast<Single>(p.Ilact_dymx), a);
}

// Negative before Flact_dy0, zero on it and rising towards 1 after it; GrowLact reads the sign as
// burn fat or store fat. With Flact_dy0 = 100, day 50 gives -50 / 150 = -0.33 and day 300 gives
// 200 / 400 = 0.5.
Single Fn_FLact(const TAnimalParams& p, int day) {
    return static_cast<Single>(day - p.Flact_dy0) / static_cast<Single>(day + p.Flact_dy0);
}

Single Fn_trample(const TAnimalParams& p, bool onPdk, Single SD) {
    if (!onPdk || p.tf_f_1 * p.tf_f_2 < 1e-5f) return 0;
    const Single sd1 = static_cast<Single>(p.tf_sd_1), sd2 = static_cast<Single>(p.tf_sd_2);
    const Single a = p.tf_f_1 * p.tf_f_2 * (sd2 - sd1) / (p.tf_f_1 * sd2 - p.tf_f_2 * sd1);
    const Single b = p.tf_f_1 * a / (sd1 * (a - p.tf_f_1)) * SD;
    return a * b / (a + b);
}

// Finds the fat weight x whose share of the total weight P + x, where P = pw * a, lies on a line
// from fFmn at weight Wb to fFmx_opt at Wmx_opt. That gives the quadratic s*x^2 + c*x + k = 0.
// With fFmn 0, Wb 0, fFmx_opt 0.5, Wmx_opt 500 and P 160, s is 0.001, c is -0.68, k is 25.6 and x
// is 40: a fifth of 200, as the line asks.
Single CalcWF_limits(const TAnimalParams& p, bool mature, Single W_P) {
    // Settled reading: the smaller root is a difference of two nearly equal terms, which single
    // precision resolves to only a few digits for young animals; it is evaluated in extended
    // precision and rounded once.
    const Extended pw = mature ? p.W_Pmx : W_P;
    const Extended a = static_cast<Extended>(p.W_H2P) + 1;
    const Extended s =
        (static_cast<Extended>(p.fFmx_opt) - p.fFmn) / (static_cast<Extended>(p.Wmx_opt) - p.Wb);
    const Extended c = static_cast<Extended>(p.fFmn) - 1 + (2 * pw * a - p.Wb) * s;
    const Extended k = p.fFmn * pw * a + pw * s * a * (pw * a - p.Wb);
    return static_cast<Single>((-c - std::sqrt(c * c - 4 * s * k)) / (2 * s));
}

// Starts from copies of the incoming state and limits, then overwrites them in dependency order:
// fat limits, protein turnover, growth, and last the intake totals built from them.
MEreqOut CalcMEreq(const AnimalIn& in) {
    const TAnimalParams& p = in.p;
    MEreqOut o;
    o.v = in.v;
    o.WF_mn = in.WF_mn;
    o.WF_mx = in.WF_mx;
    o.WF_opt = in.WF_opt;
    o.ME_fat_avail = in.ME_fat_avail;
    TAnimalVars& v = o.v;
    // Without growth one fixed requirement serves as optimum, maximum and maintenance, and the fat
    // limits pass through as they came in.
    if (!in.includeGrowth) {
        v.ME_intake_opt_req = in.MEintakeMature_req;
        v.ME_intake_mx_req = in.MEintakeMature_req;
        v.ME_intake_maint_net_req = in.MEintakeMature_req;
        return o;
    }
    o.WF_mn = p.fFmn * v.W;
    o.WF_opt = CalcWF_limits(p, in.mature, v.W_P);
    o.WF_mx = o.WF_opt * p.W_Fmx_mx / p.W_Fmx_opt;
    if (v.W_F > o.WF_mn && o.WF_mn < o.WF_mx)
        o.ME_fat_avail = p.Y_Fd * p.E_F * (v.W_F - o.WF_mn) / (o.WF_mx - o.WF_mn) * p.k_Fd * v.W_P;
    else
        o.ME_fat_avail = 0;
    v.ME_travel_req = p.al_travel * (in.preg ? v.W + v.W_foetus : v.W);
    v.dW_P_decay = p.k_P * v.W_P;
    v.ME_P_decay = p.Y_Pd * p.E_P * v.dW_P_decay;
    // Replacing decayed protein costs more than its breakdown returns. For 1 unit decayed with E_P
    // 24 and both yields 0.5, the cost is 48, the return 12 and the net 36. Grow compares the
    // gross cost with intake plus the return, so the net figure must not be used there.
    v.ME_P_maint_req = v.dW_P_decay * p.E_P / p.Y_Pg;
    v.ME_P_maint_net_req = v.ME_P_maint_req - v.ME_P_decay;
    // Growth slows as W_P nears W_Pmx, is zero at it and turns negative above it; W_P must be
    // above zero for the logarithm.
    v.dW_P_pot = v.W_P * p.D_Pg * std::log(p.W_Pmx / v.W_P);
    v.ME_P_growth_req = p.E_P / p.Y_Pg * v.dW_P_pot;
    v.dW_F_mx = 0;
    v.dW_F_opt = 0;
    // A lactating or pregnant animal below the optimum refills only towards WF_opt. Otherwise the
    // target is WF_mx, and the optimum gain is held to the gap left below WF_opt. With k_Fg * W_P
    // = 5, W_F 10, WF_opt 20 and WF_mx 40, the first case gives 5 * 0.5 = 2.5 and the second 5 *
    // 0.75 = 3.75.
    if ((in.lact || in.preg) && v.W_F < o.WF_opt) {
        v.dW_F_mx = p.k_Fg * v.W_P * (1 - v.W_F / o.WF_opt);
        v.dW_F_opt = v.dW_F_mx;
    } else if (v.W_F < o.WF_mx) {
        v.dW_F_mx = p.k_Fg * v.W_P * (1 - v.W_F / o.WF_mx);
        if (v.W_F < o.WF_opt) v.dW_F_opt = Min(o.WF_opt - v.W_F, v.dW_F_mx);
    }
    v.ME_F_growth_opt_req = p.E_F / p.Y_Fg * v.dW_F_opt;
    v.ME_F_growth_mx_req = p.E_F / p.Y_Fg * v.dW_F_mx;
    v.ME_preg_req = in.preg ? p.preg_E_fac * p.k_foetus * v.W_foetus : 0;
    const Single m = v.ME_travel_req + v.ME_P_maint_req - v.ME_P_decay;
    v.ME_intake_maint_net_req = m;
    v.ME_intake_opt_req = m + v.ME_P_growth_req + v.ME_F_growth_opt_req + v.ME_preg_req;
    v.ME_intake_mx_req = m + v.ME_P_growth_req + v.ME_F_growth_mx_req + v.ME_preg_req;
    // Milk enters the requirement only when it has an upper limit; without one, Feeder::Finish
    // puts no energy ceiling on a lactating animal. The cost per unit of milk must match the one
    // in GrowLact.
    if (p.Implement_milk_mx) {
        v.ME_lact_mx_req = (p.E_milk_L / p.Y_L - p.E_UN * p.fNu_milk[elN]) * v.Milk_mx;
        v.ME_intake_opt_req += v.ME_lact_mx_req;
        v.ME_intake_mx_req += v.ME_lact_mx_req;
    }
    return o;
}

namespace {

// Protein, fat, water, weight and foetus once the day's energy is shared (growth steps 4..7);
// proteinME is the energy kept for protein; when fat is burnt, burnChange is the fat lost.
void Finish(const AnimalIn& in, GrowOut& o, Single proteinME, bool fatFromBurn, Single burnChange) {
    const TAnimalParams& p = in.p;
    TAnimalVars& v = o.v;
    // When maintenance is fully paid, the protein made from it equals the decay exactly, so only
    // the growth energy changes W_P.
    v.dW_P_net = p.Y_Pg / p.E_P * proteinME - v.dW_P_decay;
    v.W_P = v.W_P + v.dW_P_net;
    if (in.mature && v.W_P < 0.5f * p.W_Pmx) v.W_P = 0.5f * p.W_Pmx;
    if (fatFromBurn)
        v.dW_F_net = burnChange;
    else
        v.dW_F_net = v.ME_F * p.Y_Fg / p.E_F;
    // Weights are updated in order: W_H follows the new protein, W sums the three, and the foetus
    // is added afterwards.
    v.W_F = v.W_F + v.dW_F_net;
    v.W_H = p.W_H2P * v.W_P;
    v.W = v.W_P + v.W_F + v.W_H;
    v.ME_P_maint_net = v.ME_P_maint - v.ME_P_decay;
    o.preg = in.preg;
    if (in.preg) {
        v.dW_foetus_net = v.ME_preg / p.preg_E_fac;
        v.W_foetus = v.W_foetus + v.dW_foetus_net;
        v.W = v.W + v.W_foetus;
        // With tau_Preg 280 the animal still counts as pregnant on day 281 and stops on day 282.
        if (in.pregDay > p.tau_Preg + 1) o.preg = false;
    } else {
        v.dW_foetus_net = 0;
    }
}

}  // namespace

// Sets intake plus energy from decayed protein (A) against the unavoidable needs (R). A surplus
// goes to growth, a shortfall is met from body fat, and if fat can't cover it the needs are cut.
// It reads the requirements from in.v, so CalcMEreq must have filled them.
GrowOut Grow(const AnimalIn& in) {
    GrowOut o;
    o.v = in.v;
    o.preg = in.preg;
    if (!in.includeGrowth) return o;
    TAnimalVars& v = o.v;
    const Single A = in.ME_intake_an + v.ME_P_decay;
    const Single R = v.ME_P_maint_req + v.ME_travel_req + v.ME_preg_req;
    if (A >= R) {
        v.ME_P_maint = v.ME_P_maint_req;
        v.ME_travel = v.ME_travel_req;
        v.ME_preg = v.ME_preg_req;
        const Single S = A - R;
        const Single sum = v.ME_P_growth_req + v.ME_F_growth_opt_req;
        // Beyond the optimum, protein growth stays at its requirement and the rest becomes fat.
        // Below it both get the same fraction: requirements of 10 and 30 with a surplus of 20
        // receive 5 and 15.
        if (S > sum) {
            v.ME_P_growth = v.ME_P_growth_req;
            v.ME_F = S - v.ME_P_growth_req;
        } else if (sum > 0) {
            v.ME_P_growth = v.ME_P_growth_req * S / sum;
            v.ME_F = v.ME_F_growth_opt_req * S / sum;
        } else {
            v.ME_P_growth = 0;
            v.ME_F = 0;
        }
    } else if (R <= A + in.ME_fat_avail) {
        // A negative ME_F means fat is being burnt; here it covers the shortfall exactly.
        v.ME_F = -(R - A);
        v.ME_P_growth = 0;
        v.ME_P_maint = v.ME_P_maint_req;
        v.ME_travel = v.ME_travel_req;
        v.ME_preg = v.ME_preg_req;
    } else {
        v.ME_F = -in.ME_fat_avail;
        v.ME_P_growth = 0;
        // Even with the available fat used up, the needs are only partly met and shrink alike: A
        // 60, fat 20 and R 100 give f = 0.8.
        const Single f = (A + in.ME_fat_avail) / R;
        v.ME_P_maint = v.ME_P_maint_req * f;
        v.ME_travel = v.ME_travel_req * f;
        v.ME_preg = v.ME_preg_req * f;
    }
    Single burn = 0;
    const bool burning = v.ME_F < 0;
    // Fat lost is the share of ME_fat_avail used, times k_Fd, times the fat above the minimum.
    // With 20 above it, half the energy used and k_Fd 0.1, the change is -1. With no fat energy
    // available ME_F is never below zero, so the division isn't reached.
    if (burning) burn = Max(v.W_F - in.WF_mn, 0) * v.ME_F / in.ME_fat_avail * in.p.k_Fd;
    Finish(in, o, v.ME_P_maint + v.ME_P_growth, burning, burn);
    return o;
}

// Pays the unavoidable needs first, lets body fat give or take energy, and turns the remainder
// into milk. Protein gets maintenance only, with no growth.
GrowOut GrowLact(const AnimalIn& in) {
    const TAnimalParams& p = in.p;
    GrowOut o;
    o.v = in.v;
    o.preg = in.preg;
    TAnimalVars& v = o.v;
    const Single R = v.ME_P_maint_req + v.ME_travel_req + v.ME_preg_req;
    const Single A = in.ME_intake_an + v.ME_P_decay;
    if (A < R) {
        v.ME_lact = 0;
        // Needs that intake can't meet leave the weights untouched; the caller must check handled
        // and grow the animal another way, as Grow can.
        o.handled = false;
        return o;
    }
    v.ME_P_maint = v.ME_P_maint_req;
    v.ME_travel = v.ME_travel_req;
    v.ME_preg = v.ME_preg_req;
    const Single S = A - R;
    const Single f = Fn_FLact(p, in.lactDay);
    Single x;
    if (f < 0) {
        // Settled reading: the fat mobilised for milk stops at the minimum fat, as every other
        // use of body fat does; taken literally, a lean animal's fat would fall below it.
        x = Max(p.dWfd_lact_mx * f, -Max(v.W_F - in.WF_mn, 0));
        v.ME_F = p.Y_Fd * p.E_F * x;
    } else {
        x = v.dW_F_opt * f;
        // Storage can't take more than the surplus, so milk energy doesn't go negative. If the cap
        // applies, Finish derives the fat gain from ME_F, not from x.
        v.ME_F = Min(x * p.E_F / p.Y_Fg, S);
    }
    // When fat is burnt ME_F is negative, so subtracting it adds the released energy to the milk.
    v.ME_lact = S - v.ME_F;
    const Single e = p.E_milk_L / p.Y_L - p.E_UN * p.fNu_milk[elN];
    v.Milk = v.ME_lact / e;
    if (p.Implement_milk_mx) {
        v.Milk = Min(v.Milk, v.Milk_mx);
        v.ME_lact = e * v.Milk;
    }
    v.Milk_solids = v.Milk * p.fMilkSolids;
    Finish(in, o, v.ME_P_maint, v.ME_F < 0, x);
    o.handled = true;
    return o;
}

IntakeLimitsOut CalcIntakeLimits(const AnimalIn& in, const TAnimalI_Wref& ref, int age, Single fn_ILact_sf,
                                 const TAnimalSupp& conc, const TAnimalSupp& mr, const TAnimalSupp& frg) {
    const TAnimalParams& p = in.p;
    IntakeLimitsOut o;
    // Age and body weight set the base capacity. Lactation takes precedence over pregnancy, so an
    // animal that is both gets only the lactation factor.
    o.I_an_WPref = Fn_Iage(p, in.mature, age) * Fn_IWref(ref, in.mature, in.includeGrowth, in.v.W_P);
    if (in.lact)
        o.I_an_WPref = o.I_an_WPref * fn_ILact_sf;
    else if (in.preg)
        o.I_an_WPref = o.I_an_WPref * (1 + in.v.ME_preg_req / in.MEintakeMature_req);
    // Multiplying by fn_Ipas_mx, the ceiling of Fn_I_Wpas_sf, puts supplements on the scale of
    // intake from unlimited pasture.
    o.I_an_conc_mx = o.I_an_WPref * Fn_I_dig_sf(p, conc.digTot) * p.fn_Ipas_mx;
    o.I_an_MR_mx = o.I_an_WPref * Fn_I_dig_sf(p, mr.digTot) * p.fn_Ipas_mx;
    o.I_an_frg_mx = o.I_an_WPref * Fn_I_dig_sf(p, frg.digTot) * p.fn_Ipas_mx;
    return o;
}

namespace {

// Runs the feeding steps on one shared IntakeOut. It holds references, so both structs must
// outlive it. A step eats, reports its energy, then calls Finish, which may set stopFeeding and
// turn later steps into no-ops.
struct Feeder {
    const IntakeIn& in;
    IntakeOut& o;

    Single TotalME() const {
        return o.ME_intake_pas_an + o.ME_frg + o.ME_conc[0] + o.ME_conc[1] + o.ME_MR[0] + o.ME_MR[1] +
               o.ME_intake_milk_an;
    }

    // Feeds share one appetite, so what one fills shrinks the capacities together: eating 2 of a
    // capacity of 8 leaves 0.75 of each.
    void Scale(Single f) {
        o.I_an_WPref = o.I_an_WPref * f;
        o.I_an_conc_mx = o.I_an_conc_mx * f;
        o.I_an_MR_mx = o.I_an_MR_mx * f;
        o.I_an_frg_mx = o.I_an_frg_mx * f;
    }

    // Trims the step just taken, first to the energy ceiling, then to the total intake limit.
    // amount and me refer to fields of o already written by the step, so TotalME includes them.
    // With a ceiling of 100, a total of 110, me 40 and phi 10, me drops to 30 and amount to 3.
    void Finish(Single& amount, Single& me, Single phi, Single capacity, bool supplement) {
        const Single total = TotalME();
        if ((!in.lact || in.p.Implement_milk_mx) && total > in.ME_intake_mx_req) {
            const Single before = amount;
            me = me - (total - in.ME_intake_mx_req);
            amount = me / phi;
            // Settled reading: the supplement left uneaten no longer counts as eaten.
            if (supplement) o.I_supp_tot = o.I_supp_tot - (before - amount);
            o.stopFeeding = true;
        }
        if (in.feedMan.Implement_Itot_mx) {
            const Single excess = o.I_an_pas + o.I_supp_tot - in.feedMan.Itot_mx;
            if (excess > 0) {
                // Only the current step gives way; amounts eaten in earlier steps stand.
                const Single cut = Min(excess, amount);
                amount = amount - cut;
                if (supplement) o.I_supp_tot = o.I_supp_tot - cut;
                me = amount * phi;
                o.stopFeeding = true;
            }
        }
        // Settled reading: a step that used the whole capacity leaves nothing (never a negative
        // capacity from rounding).
        if (!o.stopFeeding && capacity > 0) Scale(Min(Max(1 - amount / capacity, 0), 1));
    }

    void Pasture() {
        if (o.stopFeeding) return;
        o.I_an_pas = 0;
        if (in.SD <= 0 || in.Wpasture_tot <= in.WPasResidual || in.pref_sum <= 1e-4f || in.phi_pas_ME <= 0)
            return;
        // The feed's digestibility sets the appetite; the next two lines take it once for
        // unlimited pasture, as the ceiling, and once for the pasture present. With gam_sub 0.5,
        // supplements of 4 and a ceiling of 10, the factor below becomes 0.8.
        const Single a = o.I_an_WPref * Fn_I_dig_sf(in.p, in.dig_pas_tot);
        o.Intake_pas_an_mx = a * in.p.fn_Ipas_mx;
        o.I_an_pas = a * Fn_I_Wpas_sf(in.p, in.Wpasture_tot);
        // Settled reading: supplements replace at most all of the pasture, and with no capacity
        // left no pasture is eaten.
        const Single sub =
            o.Intake_pas_an_mx > 0 ? Min(Max(1 - in.p.gam_sub * o.I_supp_tot / o.Intake_pas_an_mx, 0), 1) : 0;
        o.I_an_pas = o.I_an_pas * sub;
        // The pasture above the residual is split evenly over SD_tot, so one animal can't take
        // more than its share.
        o.I_an_pas = Min(o.I_an_pas, (in.Wpasture_tot - in.WPasResidual) / in.SD_tot);
        o.ME_intake_pas_an = o.I_an_pas * in.phi_pas_ME;
        Finish(o.I_an_pas, o.ME_intake_pas_an, in.phi_pas_ME, o.Intake_pas_an_mx, false);
    }

    void Supplement(int code) {
        if (o.stopFeeding) return;
        Single* amount = nullptr;
        Single* me = nullptr;
        Single phi = 0, capacity = 0;
        switch (code) {
            case fsConcMin:
                amount = &o.I_an_conc[0];
                me = &o.ME_conc[0];
                phi = in.phi_conc_ME;
                capacity = o.I_an_conc_mx;
                *amount = Min(o.I_an_conc_mx, in.feedMan.Conc_an_mn);
                break;
            // The maximum step tops up the minimum step: with Conc_an_mx 5 and 2 already eaten, at
            // most 3 more. Separate slots let TotalME count both portions.
            case fsConcMax:
                amount = &o.I_an_conc[1];
                me = &o.ME_conc[1];
                phi = in.phi_conc_ME;
                capacity = o.I_an_conc_mx;
                *amount = Min(o.I_an_conc_mx, in.feedMan.Conc_an_mx - o.I_an_conc[0]);
                break;
            case fsMRMin:
                amount = &o.I_an_MR[0];
                me = &o.ME_MR[0];
                phi = in.phi_MR_ME;
                capacity = o.I_an_MR_mx;
                *amount = Min(o.I_an_MR_mx, in.feedMan.MR_an_mn);
                break;
            case fsMRMax:
                amount = &o.I_an_MR[1];
                me = &o.ME_MR[1];
                phi = in.phi_MR_ME;
                capacity = o.I_an_MR_mx;
                *amount = Min(o.I_an_MR_mx, in.feedMan.MR_an_mx - o.I_an_MR[0]);
                break;
            case fsForage:
                amount = &o.I_an_frg;
                me = &o.ME_frg;
                phi = in.phi_frg_ME;
                capacity = o.I_an_frg_mx;
                *amount = Min(o.I_an_frg_mx, in.feedMan.Frg_an_mx);
                break;
            default: return;
        }
        *me = *amount * phi;
        // Must come before Finish, which takes any refused part back out of this total.
        o.I_supp_tot = o.I_supp_tot + *amount;
        Finish(*amount, *me, phi, capacity, true);
    }

    void Milk() {
        if (o.stopFeeding) return;
        const TAnimalParams& p = in.p;
        // Milk needed to fill the energy gap the earlier feeds left; the animal drinks the smaller
        // of this and the milk on offer, but never a negative amount.
        o.Intake_milk_req = (in.ME_intake_mx_req - TotalME()) / (p.dig_milk * p.E_milk_L);
        o.Intake_milk = in.Intake_milk;
        if (in.Intake_milk > 0) {
            o.Intake_milk = Max(Min(in.Intake_milk, o.Intake_milk_req), 0);
            o.milk_an_C = o.Intake_milk * p.fNu_milk[elC];
            o.milk_an_N = o.Intake_milk * p.fNu_milk[elN];
            o.milk_ha_C = o.milk_an_C * in.SD;
            o.milk_ha_N = o.milk_an_N * in.SD;
            o.ME_intake_milk_an = o.Intake_milk * p.dig_milk * p.E_milk_L;
        }
    }
};

}  // namespace

IntakeOut CalcIntake(const IntakeIn& in) {
    IntakeOut o;
    o.I_an_WPref = in.I_an_WPref;
    o.I_an_conc_mx = in.I_an_conc_mx;
    o.I_an_MR_mx = in.I_an_MR_mx;
    o.I_an_frg_mx = in.I_an_frg_mx;
    o.Intake_milk = in.Intake_milk;
    Feeder f{in, o};
    // FeedOrder is read from index 1, and its order changes the result because earlier feeds
    // reduce the capacity left for later ones. Milk comes last and only for young animals.
    for (int i = 1; i <= 6; ++i) {
        const int code = in.feedMan.FeedOrder[i];
        if (code == fsPasture)
            f.Pasture();
        else if (code >= fsConcMin && code <= fsForage && in.feedSupp)
            f.Supplement(code);
    }
    if (!in.mature) f.Milk();
    return o;
}

// Splits the carbon and nitrogen eaten into dung, urine, gases and what the animal keeps or gives
// as milk. Carbon not otherwise accounted for is respired.
DynamicsOut CalcDynamics(const DynamicsIn& in) {
    const TAnimalParams& p = in.p;
    const TAnimalVars& v = in.v;
    DynamicsOut o;
    o.Milk = v.Milk;
    o.Milk_solids = v.Milk_solids;
    const Single intakeC = in.intake.Intake_tot_an[elC];
    const Single intakeN = in.intake.Intake_tot_an[elN];
    o.out.Nu_dung[elC] = (1 - v.dig_tot + p.muB) * intakeC;
    Single retC = 0.53f * v.dW_P_net + 0.76f * v.dW_F_net;
    Single retN = 0.16f * v.dW_P_net;
    if (in.preg) {
        // New foetal tissue is given protein in the proportion W_Pb / Wb and fat in the proportion
        // fFmn, for each of n_foetus.
        retC = retC +
               static_cast<Single>(p.n_foetus) * v.dW_foetus_net * (p.W_Pb / p.Wb * 0.53f + p.fFmn * 0.76f);
        retN = retN + static_cast<Single>(p.n_foetus) * v.dW_foetus_net * p.W_Pb / p.Wb * 0.16f;
    }
    if (in.lact) {
        retC = retC + v.Milk * p.fNu_milk[elC];
        retN = retN + v.Milk * p.fNu_milk[elN];
    }
    // This nitrogen moves from urine to dung, so it cancels in their sum. With intakeN 0.4, retN
    // 0.1 and e 0.02, dung gets 0.08 and urine 0.22, together the 0.3 not retained.
    const Single e = intakeC * kDM * p.fBN * p.muB;
    o.out.Nu_dung[elN] = 0.15f * intakeN + e;
    o.out.Nu_urine[elN] = 0.85f * intakeN - retN - e;
    if (o.out.Nu_urine[elN] < 0) {
        if (in.lact) {
            // A nitrogen shortfall is taken out of the milk: -0.01 at 0.005 nitrogen per unit of
            // milk lowers it by 2, stopping at zero.
            o.Milk = Max(o.Milk + o.out.Nu_urine[elN] / p.fNu_milk[elN], 0);
            o.Milk_solids = o.Milk * p.fMilkSolids;
        }
        o.out.Nu_urine[elN] = 0;
    }
    o.out.Resp_C = intakeC - o.out.Nu_dung[elC] - retC;
    o.out.Resp_CH4 =
        (in.ECH4_pas * in.intake.Intake_pas_an[elC] + in.ECH4_conc * in.intake.Intake_conc_an[elC] +
         in.ECH4_MR * in.intake.Intake_MR_an[elC] + in.ECH4_frg * in.intake.Intake_frg_an[elC]) *
        kDM / 74.2f;
    o.out.Resp_CO2 = o.out.Resp_C - o.out.Resp_CH4;
    o.Balance[elC] =
        intakeC + in.W_start[elC] - (0.53f * v.W_P + 0.76f * v.W_F) - o.out.Resp_C - o.out.Nu_dung[elC];
    if (in.includeNutrient)
        o.Balance[elN] = in.W_start[elN] - 0.16f * v.W_P + intakeN - o.out.Nu_dung[elN] - o.out.Nu_urine[elN];
    return o;
}

// Shares the herd's intake among species and plant parts by preference times mass. pref_sum must
// come from PastureDiet on the same pasture, since both use the same weights. Masses 100 and 300
// with weights 2 and 1 sum to 500, so an intake of 50 takes 20 and 30.
PastureComponentsOut CalcIntakePastureComponents(const TAnimalPastureInputs& pas, Single pref_sum, Single SD,
                                                 Single I_an_pas, bool includeNutrient) {
    PastureComponentsOut o;
    if (I_an_pas <= 0) return o;
    const Single T = Min(SD * I_an_pas, pas.Wpasture_tot);
    const Single W = T / pref_sum;
    auto part = [&](const TElArraySps& mass, TElArraySps& eaten, int i, Single weight) {
        const Single m = mass[elC][i];
        // A part can't lose more than it holds, and the excess isn't passed to other parts, so
        // pas_an can end below I_an_pas. Nitrogen leaves in proportion to the carbon eaten.
        eaten[elC][i] = Min(W * weight * m, m);
        if (includeNutrient && m > 0) eaten[elN][i] = Min(eaten[elC][i] * mass[elN][i] / m, mass[elN][i]);
    };
    for (int i = 1; i <= pas.NoSp; ++i) {
        const Single live = pas.pref_sp_live[i], leaf = pas.pref_sp_leaf[i], sp = pas.pref_sp[i];
        part(pas.Wpasture_live_leaf, o.live_leaf, i, live * leaf * sp);
        part(pas.Wpasture_live_sheath, o.live_sheath, i, live * sp);
        part(pas.Wpasture_dead_leaf, o.dead_leaf, i, leaf * sp);
        part(pas.Wpasture_dead_sheath, o.dead_sheath, i, sp);
        for (int e : {elC, elN}) {
            o.pas_ha[e] = o.pas_ha[e] + o.live_leaf[e][i] + o.live_sheath[e][i] + o.dead_leaf[e][i] +
                          o.dead_sheath[e][i];
        }
    }
    for (int e : {elC, elN}) o.pas_an[e] = o.pas_ha[e] / SD;
    return o;
}

// Averages the composition of the parts, weighted by preference times carbon mass, so the result
// describes the diet chosen and not the standing pasture.
PastureDietOut PastureDiet(const TAnimalParams& p, const TAnimalPastureInputs& pas) {
    PastureDietOut o;
    Single fF = 0, fP = 0, fS = 0, dF = 0;
    for (int i = 1; i <= pas.NoSp; ++i) {
        const Single live = pas.pref_sp_live[i], leaf = pas.pref_sp_leaf[i], sp = pas.pref_sp[i];
        const Single wLL = live * leaf * pas.Wpasture_live_leaf[elC][i] * sp;
        const Single wLS = live * pas.Wpasture_live_sheath[elC][i] * sp;
        const Single wDL = leaf * pas.Wpasture_dead_leaf[elC][i] * sp;
        const Single wDS = pas.Wpasture_dead_sheath[elC][i] * sp;
        o.pref_sum = o.pref_sum + wLL + wLS + wDL + wDS;
        fF = fF + wLL * pas.fF_leaf_live[i] + wLS * pas.fF_sheath_live[i] + wDL * pas.fF_leaf_dead[i] +
             wDS * pas.fF_sheath_dead[i];
        fP = fP + wLL * pas.fP_leaf_live[i] + wLS * pas.fP_sheath_live[i] + wDL * pas.fP_leaf_dead[i] +
             wDS * pas.fP_sheath_dead[i];
        fS = fS + wLL * pas.fS_leaf_live[i] + wLS * pas.fS_sheath_live[i] + wDL * pas.fS_leaf_dead[i] +
             wDS * pas.fS_sheath_dead[i];
        dF = dF + (wLL + wLS) * pas.digF_pas_live[i] + (wDL + wDS) * pas.digF_pas_dead[i];
    }
    // Below this sum the averages would rest on almost nothing and the raw sums stay;
    // Feeder::Pasture refuses to graze at the same threshold.
    if (o.pref_sum > 1e-4f) {
        fF = fF / o.pref_sum;
        fP = fP / o.pref_sum;
        fS = fS / o.pref_sum;
        dF = dF / o.pref_sum;
    }
    o.fF = fF;
    o.fP = fP;
    o.fS = fS;
    o.digF = dF;
    o.energy = FeedEnergy(p, fF, fP, fS, dF);
    return o;
}

}  // namespace reference
