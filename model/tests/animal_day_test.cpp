/*
 * Checks one animal's simulated day: what it eats from pasture and supplements, how energy, carbon
 * and nitrogen are divided, and how body, foetus and milk change. A test typically builds an
 * animal, runs Init, puts it at birth or maturity, sets feeding and stocking density, then sets
 * the date and pasture, calls InitDay and lastly RunOneDay. Results are read back through Vars,
 * Intake and Outputs, which are references into the live animal, so state from before the day has
 * to be copied first. Expected values come from balances over the day or from the intake
 * arithmetic worked again in the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/animal.h"
#include "platform/rtl/numeric.h"

using namespace model;

namespace {

// One species of pasture with live and dead leaf and sheath, carbon and nitrogen in kg/ha.
TAnimalPastureInputs Pasture(Single scale = 1, Single protein = 0.2f) {
    // The four carbon pools add up to 2400 * scale, the value given to Wpasture_tot below, so a
    // change to one pool must be carried into that total. Protein alters the live fractions and
    // live nitrogen, while dead nitrogen keeps fixed ratios: at 0.2 live leaf holds 1200 * 0.2 /
    // 2.5 = 96 kg N, at 0.04 only 19.2.
    TAnimalPastureInputs in;
    in.NoSp = 1;
    in.Wpasture_live_leaf[elC][1] = 1200 * scale;
    in.Wpasture_live_sheath[elC][1] = 700 * scale;
    in.Wpasture_dead_leaf[elC][1] = 300 * scale;
    in.Wpasture_dead_sheath[elC][1] = 200 * scale;
    in.Wpasture_live_leaf[elN][1] = 1200 * scale * protein / 2.5f;
    in.Wpasture_live_sheath[elN][1] = 700 * scale * protein / 3.5f;
    in.Wpasture_dead_leaf[elN][1] = 300 * scale * 0.02f;
    in.Wpasture_dead_sheath[elN][1] = 200 * scale * 0.015f;
    in.pref_sp[1] = 1;
    in.pref_sp_live[1] = 1;
    in.pref_sp_leaf[1] = 1;
    in.fF_leaf_live[1] = 0.45f;
    in.fF_sheath_live[1] = 0.55f;
    in.fF_leaf_dead[1] = 0.65f;
    in.fF_sheath_dead[1] = 0.7f;
    in.fP_leaf_live[1] = protein;
    in.fP_sheath_live[1] = protein * 0.7f;
    in.fP_leaf_dead[1] = 0.08f;
    in.fP_sheath_dead[1] = 0.06f;
    // Solubles are what fibre and protein leave of 1, so live leaf gets 1 - 0.45 - 0.2 = 0.35 by
    // default. A protein argument above 0.55 would turn this negative.
    in.fS_leaf_live[1] = 1 - in.fF_leaf_live[1] - in.fP_leaf_live[1];
    in.fS_sheath_live[1] = 1 - in.fF_sheath_live[1] - in.fP_sheath_live[1];
    in.fS_leaf_dead[1] = 1 - in.fF_leaf_dead[1] - in.fP_leaf_dead[1];
    in.fS_sheath_dead[1] = 1 - in.fF_sheath_dead[1] - in.fP_sheath_dead[1];
    in.digF_pas_live[1] = 0.75f;
    in.digF_pas_dead[1] = 0.45f;
    in.Wpasture_tot = 2400 * scale;
    return in;
}

TFeedMan_an Order(std::initializer_list<int> codes) {
    // FeedOrder is filled from index 1, so the first code given is the first step of the day.
    // Steps not listed, and the supplement limits, keep the defaults of TFeedMan_an.
    TFeedMan_an f;
    int k = 1;
    for (int c : codes) f.FeedOrder[k++] = c;
    return f;
}

// Weights copied by value before a day is run. Vars() refers to the animal's live state, so
// holding on to that reference would make every change come out as zero.
struct Body {
    Single W_P, W_F, W_foetus;
};

Body BodyOf(const TQXanimal& a) {
    return {a.Vars().W_P, a.Vars().W_F, a.Vars().W_foetus};
}

// One whole day as the farm drives it.
void Day(TQXanimal& a, double date, const TAnimalPastureInputs& in) {
    // Date and pasture go in before InitDay, which prepares the day's capacities and limits for
    // RunOneDay. Tests that must read or change something between those two steps write the calls
    // out instead of using this helper.
    a.SetToday(date);
    a.SetPastureInputs(in);
    a.InitDay();
    a.RunOneDay();
}

// Energy, carbon and nitrogen identities of the day just run. Carbon and nitrogen retained are
// taken from the change of the body, the foetus and the milk, not from the day's rates.
// Returns whether the nitrogen identity could be checked (urine floor not binding).
bool CheckIdentities(const TQXanimal& a, const Body& before, bool pregnantBefore, const char* what) {
    // Needs a snapshot taken just before the day, and the pregnancy state of that moment, passed
    // in by the caller. The weight differences then cover exactly one day.
    const TAnimalVars& v = a.Vars();
    const TAnimalParams& p = a.Params();
    const TAnimalIntake& it = a.Intake();
    const TAnimalOutputs& o = a.Outputs();
    // ME_F is signed: when fat is burned it is negative and lowers the sum of uses, so burned fat
    // needs no term of its own among the sources.
    const double used = v.ME_P_maint + v.ME_travel + v.ME_preg + v.ME_P_growth + v.ME_F + v.ME_lact;
    const double available = it.ME_intake_an + v.ME_P_decay;
    EXPECT_NEAR(used, available, 1e-4 * available + 1e-6) << what << ": energy";

    const double dP = v.W_P - before.W_P, dF = v.W_F - before.W_F;
    // Body protein counts as 53 % carbon and 16 % nitrogen, fat as 76 % carbon and no nitrogen. A
    // day that adds 0.1 kg of protein and 0.2 kg of fat retains 0.053 + 0.152 = 0.205 kg C and
    // 0.016 kg N.
    double retC = 0.53 * dP + 0.76 * dF, retN = 0.16 * dP;
    if (pregnantBefore) {
        // W_foetus is the weight of one foetus, hence the factor n_foetus. Its gain is given the
        // composition of a newborn: with the sheep presets, protein is 1.2 / 6 = 0.2 and fat 0.1
        // of the weight, so 1 kg of gain holds 0.106 + 0.076 = 0.182 kg C and 0.032 kg N.
        const double dFoetus = p.n_foetus * (v.W_foetus - before.W_foetus);
        retC += dFoetus * (p.W_Pb / p.Wb * 0.53 + p.fFmn * 0.76);
        retN += dFoetus * p.W_Pb / p.Wb * 0.16;
    }
    retC += v.Milk * p.fNu_milk[elC];
    retN += v.Milk * p.fNu_milk[elN];
    const double inC = it.Intake_tot_an[elC], inN = it.Intake_tot_an[elN];
    // The tolerances below are relative to intake, so a day without any feed would shrink them to
    // zero.
    EXPECT_GT(inC, 0) << what;
    EXPECT_NEAR(o.Nu_dung[elC] + o.Resp_C + retC, inC, 1e-4 * inC) << what << ": carbon";
    EXPECT_NEAR(o.Resp_CO2 + o.Resp_CH4, o.Resp_C, 1e-6 + 1e-5 * std::fabs(o.Resp_C)) << what;
    EXPECT_GT(o.Resp_CH4, 0) << what;
    // With urine nitrogen at zero the nitrogen balance is skipped, but energy and carbon have been
    // checked by then. Callers add up the returned values and require at least one day on which
    // nitrogen was compared too.
    if (o.Nu_urine[elN] <= 0) return false;
    EXPECT_NEAR(o.Nu_dung[elN] + o.Nu_urine[elN] + retN, inN, 1e-4 * inN) << what << ": nitrogen";
    return true;
}

// Turns a floating-point fault anywhere in a test into a failure, even if the values compared look
// right. The flags are cleared first so that one raised earlier in the process is not blamed on
// this test.
class AnimalDay : public ::testing::Test {
protected:
    void SetUp() override { rtl::ClearFloatingPointFlags(); }
    void TearDown() override { EXPECT_FALSE(rtl::TrappedFlagRaised()) << "floating-point fault"; }
};

}  // namespace

TEST_F(AnimalDay, InitBuildsReferenceIntakeTable) {
    for (int type : {atSheep, atCattle, atDairy}) {
        TQXanimal a(type);
        // Growth is switched off before Init on purpose: the table can only be built by growing
        // the animal, so Init has to do that regardless and then give the switch back, as checked
        // further down.
        a.SetIncludeGrowth(false);
        a.Init();
        const TAnimalI_Wref& t = a.I_Wref();
        const TAnimalParams& p = a.Params();
        EXPECT_NEAR(t.arrWP[0], p.W_Pb, 1e-5 * p.W_Pb) << type;
        EXPECT_NEAR(t.arrW[0], p.Wb, 1e-5 * p.Wb) << type;
        EXPECT_GT(t.arr_I_pas_ref[0], 0) << type;
        // The table has 101 points, 0 at birth and 100 at maturity. Neighbours may be equal,
        // because the points at the mature end share one protein weight, so anything interpolating
        // between them must cope with an interval of zero width.
        for (int i = 1; i <= 100; ++i) {
            EXPECT_GE(t.arrWP[i], t.arrWP[i - 1]) << type << " point " << i;
            EXPECT_LE(t.arrWP[i], p.W_Pmx) << type << " point " << i;
        }
        EXPECT_EQ(t.arrWP[100], p.W_Pmx);
        EXPECT_EQ(t.arrW[100], p.Wmx_opt);
        EXPECT_FLOAT_EQ(t.Imx_pas_ref, 1.1f * t.arr_I_pas_ref[100]);
        EXPECT_GT(t.arr_I_pas_ref[100], t.arr_I_pas_ref[0]);
        // The animal keeps its grown state; the switches return to their run values.
        EXPECT_GT(a.Vars().W_P, 0.99 * p.W_Pmx) << type;
        EXPECT_GT(a.MEintakeMature_req(), 0);
        // The foetus grows exponentially, so its fastest gain is k_foetus times the birth weight.
        // For sheep that is ln 2 / 30 * 6, about 0.139 kg a day, which preg_E_fac turns into
        // energy.
        EXPECT_FLOAT_EQ(a.MEintakePregMx_req(), p.preg_E_fac * p.k_foetus * p.Wb);
        EXPECT_EQ(a.MEintakeStrategy(), 0);
        EXPECT_EQ(a.Age(), 0);
        EXPECT_FALSE(a.IncludeGrowth());
        EXPECT_EQ(a.SD(), 1);
        EXPECT_FALSE(a.Params().Implement_milk_mx);
        // The reference feed is 65 % fibre, 15 % protein and 20 % solubles, with a fibre
        // digestibility of 0.7.
        EXPECT_NEAR(t.phi_ref, a.CalcFeedEnergy(0.65f, 0.15f, 0.2f, 0.7f).phi, 1e-5);
    }
}

TEST_F(AnimalDay, ReferenceIntakeInterpolation) {
    TQXanimal a(atSheep);
    a.Init();
    const TAnimalI_Wref& t = a.I_Wref();
    // Below the first point and at the mature points, whose neighbours share a protein weight,
    // the entry itself.
    EXPECT_EQ(a.fn_IWref(0.5f), t.arr_I_pas_ref[0]);
    EXPECT_EQ(a.fn_IWref(a.Params().W_Pmx), t.arr_I_pas_ref[100]);
    // A protein weight of 50 is far above the sheep's mature 10, so the lookup must stay at the
    // last entry and not extrapolate.
    EXPECT_EQ(a.fn_IWref(50), t.arr_I_pas_ref[100]);
    // Between two points, on the line through them.
    const Single mid = (t.arrWP[20] + t.arrWP[21]) / 2;
    // The midpoint only tests interpolation if the two points differ; at equal weights the lookup
    // could return an entry unchanged and prove nothing.
    ASSERT_LT(t.arrWP[20], t.arrWP[21]);
    EXPECT_NEAR(a.fn_IWref(mid), (t.arr_I_pas_ref[20] + t.arr_I_pas_ref[21]) / 2, 1e-5);
    // A mature animal ignores the weight passed in. With growth on it gets Imx_pas_ref, 1.1 times
    // the last entry, and with growth off the last entry itself.
    a.SetMature(true);
    EXPECT_EQ(a.fn_IWref(1), t.Imx_pas_ref);
    a.SetIncludeGrowth(false);
    EXPECT_EQ(a.fn_IWref(1), t.arr_I_pas_ref[100]);
}

TEST_F(AnimalDay, GrowingAnimalIdentities) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoBirth();
    a.SetAge(60);
    a.SetFeedMan_Growing(Order({fsPasture}));
    // The system's own density and the paddock's total are set equal, so these animals have the
    // pasture to themselves.
    a.SetSD(10);
    a.SetSD_tot(10);
    int nChecked = 0;
    for (int d = 1; d <= 30; ++d) {
        const Body before = BodyOf(a);
        Day(a, 40000 + d, Pasture());
        EXPECT_GT(a.I_an_pas, 0);
        EXPECT_GT(a.Vars().dW_P_net, 0);
        nChecked += CheckIdentities(a, before, false, "growing");
    }
    EXPECT_GT(nChecked, 0);
    // Started at 60 and run for 30 days, so the date step ages the animal once per day.
    EXPECT_EQ(a.Age(), 90);
    // The per-hectare intake is the per-animal intake times the density, and the parts add up.
    const TAnimalIntake& it = a.Intake();
    EXPECT_NEAR(it.Intake_pas_ha[elC], 10 * it.Intake_pas_an[elC], 1e-5);
    EXPECT_NEAR(it.Intake_live_leaf_ha[elC][1] + it.Intake_live_sheath_ha[elC][1] +
                    it.Intake_dead_leaf_ha[elC][1] + it.Intake_dead_sheath_ha[elC][1],
                it.Intake_pas_ha[elC], 1e-5);
    EXPECT_NEAR(it.Intake_pas_an[elC], a.I_an_pas, 1e-6);
    // Pasture is the sole step in the feeding order, so total intake per hectare is pasture
    // intake, and 2400 is the pasture mass that Pasture() offers at scale 1.
    EXPECT_NEAR(it.Intake_pas_frac, it.Intake_tot_ha[elC] / 2400, 1e-7);
}

TEST_F(AnimalDay, PregnantAnimalIdentities) {
    TQXanimal a(atCattle);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Preg(Order({fsPasture, fsForage}));
    a.SetFeedMan_Mature(Order({fsPasture}));
    a.SetPreg(true);
    // Skip ahead to late pregnancy, where the foetus grows fastest.
    for (int d = 1; d <= 250; ++d) a.SetToday(40000 + d);
    int nChecked = 0;
    for (int d = 251; d <= 270; ++d) {
        const Body before = BodyOf(a);
        Day(a, 40000 + d, Pasture());
        // Pregnancy ends by itself once enough dates have passed, so the 270 dates must fit inside
        // the cattle gestation. Stopping here keeps an ended pregnancy from showing up as a failed
        // foetus or carbon check.
        ASSERT_TRUE(a.Preg());
        EXPECT_GT(a.Vars().ME_preg, 0);
        EXPECT_GT(a.Vars().dW_foetus_net, 0);
        nChecked += CheckIdentities(a, before, true, "pregnant");
    }
    EXPECT_GT(nChecked, 0);
}

TEST_F(AnimalDay, LactatingAnimalIdentities) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    TFeedMan growing, mature, lact, preg;
    TFeedMan_Wt wt;
    SetDefaultFeedMan(growing, mature, lact, preg, wt);
    // The default tables are indexed by animal type and month. The entry for month 1 is used on
    // all days, whatever the date.
    a.SetFeedMan_Lact(lact[atDairy][1]);
    a.SetLact(true);
    int nChecked = 0;
    for (int d = 1; d <= 150; ++d) {
        const Body before = BodyOf(a);
        Day(a, 40000 + d, Pasture());
        EXPECT_GT(a.Vars().Milk, 0) << d;
        EXPECT_GE(a.Vars().W_F, a.WF_mn - 1e-3f) << d;
        nChecked += CheckIdentities(a, before, false, "lactating");
        // Flact_dy0 is 95 for dairy, so the 150 days cover both sides of the switch: fat must be
        // burned through day 94, and from then on only the balances, milk and minimum fat are
        // checked.
        if (d < a.Params().Flact_dy0) {
            EXPECT_LT(a.Vars().ME_F, 0) << "early lactation burns fat, day " << d;
        }
    }
    EXPECT_GT(nChecked, 0);
}

TEST_F(AnimalDay, EarlyLactationFatLossStopsAtMinimumFat) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Lact(Order({fsPasture}));
    a.SetLact(true);
    // Leave only 0.1 kg of fat above the minimum fraction.
    TAnimalVars& v = a.Vars();
    const Single lean = v.W_P + v.W_H;
    // Solves W_F = 0.06 * (lean + W_F) + 0.1 for W_F, since fat is itself part of the live weight.
    // With a lean weight of 470 this gives 28.3 / 0.94 = 30.106 kg; 6 % of 500.106 is 30.006,
    // which leaves 0.1 to spare.
    v.W_F = (0.1f + 0.06f * lean) / 0.94f;
    // Live weight is stored separately from its parts, so it has to be brought into line by hand
    // after the fat is changed.
    v.W = lean + v.W_F;
    a.SetToday(40001);
    a.SetPastureInputs(Pasture());
    a.InitDay();
    const Single minimum = a.WF_mn;
    ASSERT_NEAR(v.W_F - minimum, 0.1, 1e-3);
    const Body before = BodyOf(a);
    a.RunOneDay();
    // The dairy preset allows a far larger daily loss in early lactation, so the 0.1 kg left above
    // the minimum is what limits it. The energy released must follow the limited loss, or the
    // energy balance would not close.
    EXPECT_NEAR(v.dW_F_net, -(before.W_F - minimum), 1e-5);
    EXPECT_NEAR(v.W_F, minimum, 1e-4);
    EXPECT_NEAR(v.ME_F, a.Params().Y_Fd * a.Params().E_F * v.dW_F_net, 1e-4);
    CheckIdentities(a, before, false, "fat-limited lactation");
}

TEST_F(AnimalDay, LowProteinDietLowersMilk) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Lact(Order({fsPasture}));
    a.SetLact(true);
    TAnimalPastureInputs poor = Pasture(1, 0.04f);
    // Dead material would otherwise still bring 6 and 3 kg N/ha, since its nitrogen does not
    // depend on the protein argument.
    poor.Wpasture_dead_leaf[elN][1] = 0.5f;
    poor.Wpasture_dead_sheath[elN][1] = 0.5f;
    // Only the date is moved on, without feeding, to reach lactation day 100. That is past day 95,
    // where the early fat loss ends.
    for (int d = 1; d <= 100; ++d) a.SetToday(40000 + d);
    a.SetPastureInputs(poor);
    a.InitDay();
    a.RunOneDay();
    const TAnimalVars& v = a.Vars();
    const TAnimalParams& p = a.Params();
    // The milk that ME_lact would support if energy were the only limit. The energy cost per unit
    // of milk is lowered by E_UN for the nitrogen that leaves in it. Actual milk must fall below
    // this, which shows that nitrogen was the tighter limit.
    const Single energyMilk = v.ME_lact / (p.E_milk_L / p.Y_L - p.E_UN * p.fNu_milk[elN]);
    EXPECT_EQ(a.Outputs().Nu_urine[elN], 0);
    EXPECT_GT(v.Milk, 0);
    EXPECT_LT(v.Milk, energyMilk);
    EXPECT_NEAR(v.Milk_solids, v.Milk * p.fMilkSolids, 1e-6);
    // The milk left is what the nitrogen eaten allows: dung and body take the rest.
    const double inN = a.Intake().Intake_tot_an[elN];
    EXPECT_NEAR(a.Outputs().Nu_dung[elN] + 0.16 * v.dW_P_net + v.Milk * p.fNu_milk[elN], inN, 1e-4 * inN);
}

TEST_F(AnimalDay, MatureDryAnimalEatsOnlyItsMaximumRequirement) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Mature([] {
        // Forage is placed after pasture so that the test can show a later step being skipped once
        // the requirement is met.
        TFeedMan_an f = Order({fsPasture, fsForage});
        f.Frg_an_mx = 0.9f;
        return f;
    }());
    a.SetSD(10);
    a.SetSD_tot(10);
    // At its maximum fat the animal needs little more than maintenance.
    TAnimalVars& v = a.Vars();
    v.W_F = a.Params().W_Fmx_mx;
    v.W = v.W_P + v.W_F + v.W_H;
    a.SetToday(40001);
    // Doubling the pools to 4800 kg C/ha keeps pasture plentiful, so that the energy requirement
    // and not the pasture mass ends the meal.
    a.SetPastureInputs(Pasture(2));
    a.InitDay();
    a.RunOneDay();
    EXPECT_TRUE(a.StopFeeding);
    EXPECT_NEAR(a.Intake().ME_intake_an, a.Vars().ME_intake_mx_req, 1e-4);
    EXPECT_NEAR(a.Intake().ME_intake_pas_an, a.I_an_pas * a.phi_pas_ME, 1e-4);
    EXPECT_EQ(a.I_an_frg, 0);
    EXPECT_EQ(a.Intake().ME_intake_frg_an, 0);
}

TEST_F(AnimalDay, DairyLactationFeedOrder) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    TFeedMan growing, mature, lact, preg;
    TFeedMan_Wt wt;
    SetDefaultFeedMan(growing, mature, lact, preg, wt);
    a.SetFeedMan_Lact(lact[atDairy][1]);
    a.SetLact(true);
    a.SetToday(40001);
    const TAnimalPastureInputs in = Pasture();
    a.SetPastureInputs(in);
    a.InitDay();
    // The capacities are read after InitDay has set them and before RunOneDay, because the steps
    // of the day shrink them as the animal eats.
    const Single ref0 = a.I_an_WPref(), conc0 = a.I_an_conc_mx, frg0 = a.I_an_frg_mx;
    // Makes sure the first step can eat its full 1.8, as the expected values below assume.
    ASSERT_GT(conc0, 4.5f);
    a.RunOneDay();
    EXPECT_FALSE(a.StopFeeding);
    EXPECT_FLOAT_EQ(a.I_an_conc[1], 1.8f);
    // Pasture after the first concentrate: capacity shrunk by the share of concentrate eaten, then
    // reduced for substitution.
    const Single f1 = 1 - 1.8f / conc0;
    // A step that uses a share of its own capacity leaves the other feeds the same remaining
    // share. If conc0 were 9, eating 1.8 would use 0.2 and f1 would be 0.8.
    const Single aPas = ref0 * f1 * a.fn_I_dig_sf(a.PastureInputs().dig_pas_tot);
    const Single capPas = aPas * a.Params().fn_Ipas_mx;
    EXPECT_NEAR(a.Intake().Intake_pas_an_mx, capPas, 1e-5);
    // The 0.8 is the substitution rate: 1.8 of concentrate displaces 1.44 of pasture at full
    // capacity. With a capPas of 14.4 the factor would be 0.9.
    const Single pas = aPas * a.fn_I_Wpas_sf(in.Wpasture_tot) * (1 - 0.8f * 1.8f / capPas);
    EXPECT_NEAR(a.I_an_pas, pas, 1e-5);
    // The second concentrate step tops up to 4.5 in total within what capacity is left.
    const Single conc2cap = conc0 * f1 * (1 - pas / capPas);
    EXPECT_NEAR(a.I_an_conc[2], std::min(conc2cap, 4.5f - 1.8f), 1e-5);
    // If pasture had used up the capacity, conc2cap would be 0 and the division 0 / 0; nothing was
    // eaten in that step, so the share left stays 1.
    const Single f3 = conc2cap > 0 ? 1 - a.I_an_conc[2] / conc2cap : 1;
    EXPECT_NEAR(a.I_an_frg, std::min(frg0 * f1 * (1 - pas / capPas) * f3, 6.75f), 1e-5);
    EXPECT_NEAR(a.I_supp_tot, a.I_an_conc[1] + a.I_an_conc[2] + a.I_an_frg, 1e-5);
    EXPECT_NEAR(a.Intake().Intake_conc_an[elC], a.I_an_conc[1] + a.I_an_conc[2], 1e-5);
    // Concentrate here is 15 % protein, so each kg of its carbon carries 0.15 * 0.16 / 0.45 =
    // 0.0533 kg N; the full 4.5 would bring 0.24.
    EXPECT_NEAR(a.Intake().Intake_conc_an[elN], (a.I_an_conc[1] + a.I_an_conc[2]) * 0.15f * 0.16f / 0.45f,
                1e-5);
}

TEST_F(AnimalDay, StepThatUsesAllCapacityLeavesNothingAfterIt) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    TFeedMan_an f = Order({fsConcMin, fsPasture, fsConcMax, fsForage});
    f.Conc_an_mn = 100;  // more than the animal can eat
    f.Conc_an_mx = 100;
    f.Frg_an_mx = 100;
    a.SetFeedMan_Lact(f);
    a.SetLact(true);
    a.SetToday(40001);
    a.SetPastureInputs(Pasture());
    a.InitDay();
    const Single conc0 = a.I_an_conc_mx;
    a.RunOneDay();
    // The first step is cut to the whole capacity, which makes the remaining share exactly 0.
    // Later steps then work with zero capacities, where a ratio of eaten to capacity would be 0 /
    // 0; the finite checks and the fixture's flag check both guard against that.
    EXPECT_FLOAT_EQ(a.I_an_conc[1], conc0);
    EXPECT_EQ(a.I_an_pas, 0);
    EXPECT_EQ(a.I_an_conc[2], 0);
    EXPECT_EQ(a.I_an_frg, 0);
    EXPECT_TRUE(std::isfinite(a.I_an_WPref()));
    EXPECT_TRUE(std::isfinite(a.Vars().Milk));
}

TEST_F(AnimalDay, SupplementsNeverMakePastureIntakeNegative) {
    TQXanimal a(atDairy);
    a.Init();
    a.DoMaturity();
    a.SetLact(true);
    a.SetFeedMan_Lact(Order({fsForage, fsPasture}));
    a.SetToday(40001);
    a.SetPastureInputs(Pasture());
    a.InitDay();
    // Forage to 70 % of its capacity: the substitution term alone would exceed the pasture left.
    TFeedMan_an f = Order({fsForage, fsPasture});
    f.Frg_an_mx = 0.7f * a.I_an_frg_mx;
    a.SetFeedMan_Lact(f);
    // The first InitDay served only to learn the forage capacity. The day is prepared again
    // because the feeding rule has changed since.
    a.InitDay();
    a.RunOneDay();
    EXPECT_NEAR(a.I_an_frg, f.Frg_an_mx, 1e-5);
    // Confirms that the case is the intended one: the factor 1 - gam_sub * forage / capacity is
    // below 0 here, so the zero pasture intake comes from a lower bound and not from the formula.
    EXPECT_GT(a.Params().gam_sub * a.I_an_frg, a.Intake().Intake_pas_an_mx);
    EXPECT_EQ(a.I_an_pas, 0);
    EXPECT_EQ(a.Intake().Intake_pas_ha[elC], 0);
}

TEST_F(AnimalDay, NoPastureEatenAtTheResidualOrWithoutPreference) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Mature(Order({fsPasture}));
    a.SetSD(10);
    a.SetSD_tot(10);
    TAnimalPastureInputs in = Pasture();
    // With the residual equal to the pasture mass, nothing lies above it to be grazed.
    a.SetWPasResidual(in.Wpasture_tot);
    Day(a, 40001, in);
    EXPECT_EQ(a.I_an_pas, 0);
    EXPECT_EQ(a.Intake().Intake_pas_ha[elC], 0);
    // The fraction is 1 here although nothing is eaten, so it cannot be read as the share grazed
    // without looking at the intake as well.
    EXPECT_EQ(a.Intake().Intake_pas_frac, 1);

    // Just above the residual, the animals eat at most what lies above it.
    a.SetWPasResidual(in.Wpasture_tot - 5);
    // 5 kg C/ha above the residual shared by 10 animals per hectare is 0.5 each.
    Day(a, 40002, in);
    EXPECT_NEAR(a.I_an_pas, 0.5, 1e-5);

    a.SetWPasResidual(0);
    // The preference is tiny but not zero, so an exact comparison with 0 would miss it. The
    // residual is back at 0, which leaves the preference as the sole cause of the zero intake.
    in.pref_sp[1] = 1e-9f;
    Day(a, 40003, in);
    EXPECT_LT(a.pref_sum, 1e-4f);
    EXPECT_EQ(a.I_an_pas, 0);
}

TEST_F(AnimalDay, TotalIntakeLimit) {
    TQXanimal a(atCattle);
    a.Init();
    a.DoMaturity();
    a.SetLact(true);
    TFeedMan_an f = Order({fsConcMin, fsPasture, fsForage});
    f.Conc_an_mn = 2;
    f.Frg_an_mx = 5;
    // The limit of 3 is filled in feeding order: 2 of concentrate, then 1 of pasture, and nothing
    // is left for the 5 of forage. It needs the switch on the next line to take effect.
    f.Itot_mx = 3;
    f.Implement_Itot_mx = true;
    a.SetFeedMan_Lact(f);
    Day(a, 40001, Pasture());
    EXPECT_TRUE(a.StopFeeding);
    EXPECT_FLOAT_EQ(a.I_an_conc[1], 2);
    EXPECT_NEAR(a.I_an_pas, 1, 1e-5);
    EXPECT_EQ(a.I_an_frg, 0);
    EXPECT_NEAR(a.Intake().ME_intake_pas_an, a.phi_pas_ME, 1e-4);
}

TEST_F(AnimalDay, WeightTriggeredFeeding) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoMaturity();
    TFeedMan_Wt_an w;
    w.W_an_start = 40;
    w.W_an_stop = 50;
    w.W_pas_start = 450;
    w.W_pas_stop = 900;
    a.SetFeedMan_wt(w);
    TAnimalPastureInputs in = Pasture();
    const struct {
        Single weight, pasture;
        bool feeding;
    } days[] = {
        {60, 2400, false},  // well fed: feeding that started at Init stops
        {45, 300, false},   // not light enough to start
        {38, 800, false},   // light but pasture plentiful
        {38, 300, true},    // both below the start points
        {55, 800, true},    // heavy again but pasture still short: keeps feeding
        {55, 1000, false},  // both above the stop points
    };
    for (const auto& d : days) {
        a.Vars().W = d.weight;
        in.Wpasture_tot = d.pasture;
        a.SetPastureInputs(in);
        a.InitDay();
        EXPECT_EQ(a.FeedSupp, d.feeding) << d.weight << " kg, " << d.pasture << " kg C/ha";
    }
    // Weight 55 and pasture 1000 remain from the last row, where feeding had stopped, so pregnancy
    // alone turns it back on.
    a.SetPreg(true);
    a.InitDay();
    EXPECT_TRUE(a.FeedSupp);
}

TEST_F(AnimalDay, YoungDrinksMilkUpToItsRequirement) {
    TQXanimal a(atCattle);
    a.Init();
    a.DoBirth();
    a.SetAge(10);
    a.SetFeedMan_Growing(Order({fsPasture}));
    a.SetSD(2);
    a.SetSD_tot(2);
    a.SetToday(40001);
    a.SetPastureInputs(Pasture());
    a.InitDay();
    TAnimalIntake milk;
    // Far more milk than the calf needs, handed over between InitDay and RunOneDay. Only the
    // required part may be recorded as drunk.
    milk.Intake_milk = 100;
    a.SetIntake(milk);
    a.RunOneDay();
    const TAnimalIntake& it = a.Intake();
    const TAnimalParams& p = a.Params();
    EXPECT_GT(it.Intake_milk_req, 0);
    EXPECT_FLOAT_EQ(it.Intake_milk, it.Intake_milk_req);
    EXPECT_NEAR(it.ME_intake_an, a.Vars().ME_intake_mx_req, 1e-4);
    EXPECT_NEAR(it.Intake_milk_ha[elC], 2 * it.Intake_milk * p.fNu_milk[elC], 1e-5);
    // If no pasture was eaten, the digestibility of the diet must be that of milk; if some was, it
    // is only required to be positive.
    EXPECT_GT(a.Vars().dig_tot, it.Intake_pas_an[elC] > 0 ? 0.0f : p.dig_milk - 1e-6f);
}

TEST_F(AnimalDay, GrowthSwitchedOffKeepsTheBody) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoMaturity();
    a.SetIncludeGrowth(false);
    a.SetFeedMan_Mature(Order({fsPasture}));
    const Body before = BodyOf(a);
    Day(a, 40001, Pasture());
    EXPECT_EQ(a.Vars().W_P, before.W_P);
    EXPECT_EQ(a.Vars().W_F, before.W_F);
    // Without growth the maximum requirement falls back to the mature one, and intake stops there
    // even though pasture would allow more.
    EXPECT_FLOAT_EQ(a.Vars().ME_intake_mx_req, a.MEintakeMature_req());
    EXPECT_NEAR(a.Intake().ME_intake_an, a.MEintakeMature_req(), 1e-4);
}

TEST_F(AnimalDay, GrowthWithoutFeedByStrategy) {
    TQXanimal a(atCattle);
    a.Init();
    a.DoBirth();
    a.SetMEintake_sf(1.5f);
    for (int strategy : {1, 2, 3}) {
        a.SetMEintakeStrategy(strategy);
        const Single before = a.Vars().W_P;
        a.GrowSimple();
        const TAnimalVars& v = a.Vars();
        // Strategy 1 applies the 1.5 to growth alone and leaves maintenance and travel as they
        // are, 2 takes the maximum requirement, and 3 takes 1.5 times the mature requirement but
        // no more than the maximum. The requirements are read after the run, and each strategy
        // carries on from the body the previous one left.
        const Single expected = strategy == 1 ? v.ME_P_maint_net_req + v.ME_travel_req +
                                                    (v.ME_P_growth_req + v.ME_F_growth_opt_req) * 1.5f
                                : strategy == 2 ? v.ME_intake_mx_req
                                                : std::min(1.5f * a.MEintakeMature_req(), v.ME_intake_mx_req);
        EXPECT_NEAR(a.Intake().ME_intake_an, expected, 1e-5) << strategy;
        EXPECT_GT(v.W_P, before) << strategy;
        EXPECT_FALSE(a.RunningGrowSimple);
    }
}

TEST_F(AnimalDay, InitEndsForAnAnimalThatCannotGrow) {
    TQXanimal a(atSheep);
    TAnimalParams p = a.Params();
    // With no protein growth the mature weight is never reached, so Init cannot wait for it. The
    // unreached points must still be filled, with the mature weight and the intake at birth, to
    // keep the table usable for lookup.
    p.mu_Pg = 0;
    a.SetParams(p);
    a.Init();
    const TAnimalI_Wref& t = a.I_Wref();
    EXPECT_NEAR(a.Vars().W_P, p.W_Pb, 1e-6);
    EXPECT_EQ(a.Age(), 0);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ(t.arrWP[i], a.Params().W_Pmx) << i;
        EXPECT_EQ(t.arr_I_pas_ref[i], t.arr_I_pas_ref[0]) << i;
    }
}

TEST_F(AnimalDay, PastureInputsBeyondTheSpeciesOnOffer) {
    TQXanimal a(atSheep);
    a.Init();
    a.DoMaturity();
    a.SetFeedMan_Mature(Order({fsPasture}));
    TAnimalPastureInputs in = Pasture();
    const TAnimalPastureInputs one = in;
    a.SetPastureInputs(one);
    const Single prefOne = a.pref_sum;
    in.NoSp = 99;  // more than any paddock offers: only the five species entries count
    a.SetPastureInputs(in);
    EXPECT_EQ(a.pref_sum, prefOne);
    // A negative species count means no species, so the preference sum is 0 rather than left over
    // from the previous call.
    in.NoSp = -3;
    a.SetPastureInputs(in);
    EXPECT_EQ(a.pref_sum, 0);

    // Without a paddock density this system is the only one grazing.
    a.SetSD(10);
    // A total density of 0 must not be used as a divisor or as a share: the system's own 10
    // animals divide the 5 kg above the residual, giving 0.5 each.
    a.SetSD_tot(0);
    a.SetWPasResidual(one.Wpasture_tot - 5);
    Day(a, 40001, one);
    EXPECT_NEAR(a.I_an_pas, 0.5, 1e-5);
}

// Supplements eaten per hectare: the animal's amounts of concentrate (both steps), mixed ration
// (both steps) and forage times the stocking density, and their nitrogen from each supplement's
// protein fraction (protein is 16 % N, 1 kg C is 1/0.45 kg of dry matter).
namespace {

// The limits fed in come first, the amounts expected to be eaten last. A maximum is the total over
// both steps and not an extra: a minimum of 0.1 with a maximum of 0.3 gives 0.3.
struct SuppCase {
    const char* what;
    std::vector<int> order;
    Single concMin, concMax, mrMin, mrMax, forage;
    Single sd;
    Single conc, mr, frg;  // kg C/animal/day eaten
};

// Built on the parameterised base and not on AnimalDay, so the floating-point flag check does not
// run for these cases.
class SupplementPerHectare : public ::testing::TestWithParam<SuppCase> {};

}  // namespace

TEST_P(SupplementPerHectare, FollowsTheDensityAndTheProtein) {
    const SuppCase c = GetParam();
    SCOPED_TRACE(c.what);
    TQXanimal a(atCattle);
    a.Init();
    a.DoMaturity();
    // Only fibre, protein and total digestibility are given; the setter derives solubles and fibre
    // digestibility from them.
    a.SetConc(TAnimalSupp{.fF = 0.2f, .fP = 0.12f, .digTot = 0.85f});
    a.SetMR(TAnimalSupp{.fF = 0.3f, .fP = 0.16f, .digTot = 0.75f});
    a.SetForage(TAnimalSupp{.fF = 0.5f, .fP = 0.09f, .digTot = 0.65f});
    TFeedMan_an f;
    for (size_t k = 0; k < c.order.size(); ++k) f.FeedOrder[static_cast<int>(k) + 1] = c.order[k];
    f.Conc_an_mn = c.concMin;
    f.Conc_an_mx = c.concMax;
    f.MR_an_mn = c.mrMin;
    f.MR_an_mx = c.mrMax;
    f.Frg_an_mx = c.forage;
    a.SetFeedMan_Mature(f);
    TFeedMan_Wt_an wt;
    // Keeps the weight and pasture triggers from withholding the supplements.
    wt.AlwaysAvailable = true;
    a.SetFeedMan_wt(wt);
    a.SetSD(c.sd);
    a.SetSD_tot(c.sd);
    Day(a, 40001, Pasture());
    // The expected amounts assume that each step ran to its limit; an animal satisfied early would
    // have skipped some.
    ASSERT_FALSE(a.StopFeeding);
    const TAnimalIntake& it = a.Intake();
    const struct {
        const char* name;
        const TElArrayS &ha, &an;
        Single eaten, fP;
    } supps[] = {{"concentrate", it.Intake_conc_ha, it.Intake_conc_an, c.conc, 0.12f},
                 {"mixed ration", it.Intake_MR_ha, it.Intake_MR_an, c.mr, 0.16f},
                 {"forage", it.Intake_frg_ha, it.Intake_frg_an, c.frg, 0.09f}};
    double totC = 0, totN = 0;
    for (const auto& s : supps) {
        // In the first case 7.5 animals eating 0.3 give 2.25 kg C/ha, and 2.25 * 0.12 * 0.16 /
        // 0.45 = 0.096 kg N/ha.
        const double C = c.sd * s.eaten, N = C * s.fP * 0.16 / 0.45;
        // The small constant keeps the tolerance above zero for supplements that the case does not
        // feed.
        EXPECT_NEAR(s.ha[elC], C, 1e-6 * C + 1e-9) << s.name;
        EXPECT_NEAR(s.ha[elN], N, 1e-6 * N + 1e-9) << s.name;
        EXPECT_NEAR(s.an[elC], s.eaten, 1e-6 * s.eaten + 1e-9) << s.name;
        EXPECT_NEAR(s.an[elN], N / c.sd, 1e-6 * N / c.sd + 1e-9) << s.name;
        totC += C;
        totN += N;
    }
    // No case has pasture in its feeding order, so the totals consist of supplements alone even
    // though pasture is on offer.
    EXPECT_EQ(it.Intake_pas_ha[elC], 0);
    EXPECT_NEAR(it.Intake_tot_ha[elC], totC, 1e-6 * totC);
    EXPECT_NEAR(it.Intake_tot_ha[elN], totN, 1e-6 * totN);
}

// Amounts are kept small so that capacity and energy requirement do not cut them. The minimum-only
// row sets a maximum of 0.3 but leaves that step out of the order, so 0.1 is eaten. In the last
// row 3 animals eat 0.2 + 0.1 + 0.15 each, 1.35 kg C/ha in total.
INSTANTIATE_TEST_SUITE_P(
    Table, SupplementPerHectare,
    ::testing::Values(
        SuppCase{"concentrate, both steps", {fsConcMin, fsConcMax}, 0.1f, 0.3f, 0, 0, 0, 7.5f, 0.3f, 0, 0},
        SuppCase{"concentrate, minimum only", {fsConcMin}, 0.1f, 0.3f, 0, 0, 0, 12, 0.1f, 0, 0},
        SuppCase{"mixed ration, both steps", {fsMRMin, fsMRMax}, 0, 0, 0.15f, 0.25f, 0, 4, 0, 0.25f, 0},
        SuppCase{"forage", {fsForage}, 0, 0, 0, 0, 0.2f, 2.5f, 0, 0, 0.2f},
        SuppCase{"all three",
                 {fsConcMin, fsConcMax, fsMRMin, fsMRMax, fsForage},
                 0.1f,
                 0.2f,
                 0.05f,
                 0.1f,
                 0.15f,
                 3,
                 0.2f,
                 0.1f,
                 0.15f}));
