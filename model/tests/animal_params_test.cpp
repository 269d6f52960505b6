#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/animal.h"
#include "platform/rtl/numeric.h"

using namespace model;

namespace {

struct PresetCase {
    int type;
    const char* what;
    Single TAnimalParams::*field;
    double expected;
};

}  // namespace

TEST(AnimalParams, PresetsAndDerivedValues) {
    const PresetCase cases[] = {
        {atSheep, "W_Fb", &TAnimalParams::W_Fb, 0.6},
        {atSheep, "W_Pb", &TAnimalParams::W_Pb, 1.2},
        {atSheep, "W_Hb", &TAnimalParams::W_Hb, 4.2},
        {atSheep, "W_Pmx", &TAnimalParams::W_Pmx, 10},
        {atSheep, "W_Fmx_opt", &TAnimalParams::W_Fmx_opt, 15},
        {atSheep, "W_Fmx_mx", &TAnimalParams::W_Fmx_mx, 22.1642},
        {atSheep, "fn_Ipas_mx", &TAnimalParams::fn_Ipas_mx, 1.19753},
        {atSheep, "E_milk_L", &TAnimalParams::E_milk_L, 4.66384},
        {atSheep, "W_kid_b", &TAnimalParams::W_kid_b, 6},
        {0, "type 0 is sheep: W_Pmx", &TAnimalParams::W_Pmx, 10},
        {atCattle, "W_Pmx", &TAnimalParams::W_Pmx, 105},
        {atCattle, "W_Fmx_mx", &TAnimalParams::W_Fmx_mx, 343.636},
        {atCattle, "Ilact_mx_sf", &TAnimalParams::Ilact_mx_sf, 1.3},
        {atDairy, "E_milk_L", &TAnimalParams::E_milk_L, 3.25161},
        {atDairy, "W_Pmx", &TAnimalParams::W_Pmx, 105},
        {atDairy, "Ilact_mx_sf", &TAnimalParams::Ilact_mx_sf, 2},
        {atDairy, "dWfd_lact_mx", &TAnimalParams::dWfd_lact_mx, 1.5},
    };
    for (const PresetCase& c : cases) {
        TQXanimal a(c.type);
        EXPECT_NEAR(a.Params().*c.field, c.expected, 1e-5 * std::fabs(c.expected) + 1e-6)
            << "type " << c.type << ": " << c.what;
    }
    // Dimensionless normalisations make the responses 1 at their reference points.
    TQXanimal sheep(atSheep);
    EXPECT_NEAR(sheep.fn_I_Wpas_sf(sheep.Params().Wpas_ref_I), 1.0, 1e-6);
    EXPECT_NEAR(sheep.fn_I_dig_sf(sheep.Params().dig_ref), 1.0, 1e-6);
}

// The intake responses rise to their ceilings: a base of the power high in its domain and a large
// pasture mass or digestibility give the ceiling, not infinity over infinity.
TEST(AnimalParams, IntakeResponsesReachTheirCeilingsBeyondTheSinglesRange) {
    TQXanimal a(atDairy);
    TAnimalParams p = a.Params();
    p.q_pas_I = 1e6f;
    p.q_dig_I = 1e6f;
    a.SetParams(p);
    const Single pasture = a.fn_I_Wpas_sf(50 * a.Params().Wpas_h_I);
    const Single dig = a.fn_I_dig_sf(50 * a.Params().dig_h);
    EXPECT_EQ(pasture, a.Params().fn_Ipas_mx);
    EXPECT_EQ(dig, a.Params().fn_Idig_mx);
    EXPECT_TRUE(std::isfinite(pasture) && pasture > 0);
    EXPECT_TRUE(std::isfinite(dig) && dig > 0);
}

// The intake responses rise to mx · q / (1 + q) with q = base^exponent; where mx · q would pass the
// Single's largest value they take their ceiling instead. The bound lies at exponent · ln(base) =
// ln(FLT_MAX / mx): 88.45 for the dairy pasture response's mx of 1.31, 88.40 for the digestibility
// response's 1.38, below ln(FLT_MAX) = 88.72. Worked values on each side of it: below, the plain
// arithmetic, finite and within a Single's rounding of the ceiling; between it and ln(FLT_MAX),
// where q alone is still a Single but mx · q is not, and beyond, the ceiling itself; and never a
// floating-point overflow, which would stop the run.
TEST(AnimalParams, IntakeResponsesAtTheEdgeOfTheSinglesRange) {
    const TQXanimal a(atDairy);
    const TAnimalParams& p = a.Params();
    const double lnMax = std::log(static_cast<double>(std::numeric_limits<Single>::max()));
    struct Response {
        const char* what;
        Single mx, base, scale;
        Single (TQXanimal::*fn)(Single) const;
    };
    const Response responses[] = {
        {"pasture", p.fn_Ipas_mx, p.q_pas_I, p.Wpas_h_I, &TQXanimal::fn_I_Wpas_sf},
        {"digestibility", p.fn_Idig_mx, p.q_dig_I, p.dig_h, &TQXanimal::fn_I_dig_sf},
    };
    EXPECT_NEAR(responses[0].mx, 1.31, 0.01);
    EXPECT_NEAR(responses[1].mx, 1.38, 0.01);
    for (const Response& r : responses) {
        const double bound = lnMax - std::log(static_cast<double>(r.mx));
        for (const double power :
             {bound - 0.05, bound - 0.002, bound + 0.002, (bound + lnMax) / 2, lnMax - 0.002, lnMax + 0.05}) {
            // The argument whose exponent (argument / scale) gives that power of the base.
            const double lnBase = std::log(static_cast<double>(r.base));
            const Single x = static_cast<Single>(power / lnBase * r.scale);
            const double exponent = static_cast<double>(x / r.scale) * lnBase;
            SCOPED_TRACE(std::string(r.what) + ": exponent x ln q " + std::to_string(exponent) + ", bound " +
                         std::to_string(bound));
            rtl::ClearFloatingPointFlags();
            const Single y = (a.*r.fn)(x);
            EXPECT_NO_THROW(rtl::CheckFloatingPoint("the intake response"));
            ASSERT_TRUE(std::isfinite(y));
            if (exponent >= bound)
                EXPECT_EQ(y, r.mx);
            else
                EXPECT_NEAR(y, r.mx, 2 * std::numeric_limits<Single>::epsilon() * r.mx);
        }
    }
}

TEST(AnimalParams, CategoryDensityAndIntegerPresets) {
    TQXanimal sheep(atSheep), cattle(atCattle), dairy(atDairy), zero(0);
    EXPECT_EQ(sheep.CoreAnimalType(), atSheep);
    EXPECT_EQ(zero.CoreAnimalType(), atSheep);
    EXPECT_EQ(zero.AnimalType(), 0);
    EXPECT_EQ(cattle.CoreAnimalType(), atCattle);
    EXPECT_EQ(dairy.CoreAnimalType(), atDairy);
    EXPECT_EQ(sheep.SD(), 10);
    EXPECT_EQ(dairy.SD(), 1);
    EXPECT_EQ(sheep.Params().tau_Preg, 150);
    EXPECT_EQ(cattle.Params().Flact_dy0, 80);
    EXPECT_EQ(dairy.Params().Flact_dy0, 95);
    EXPECT_EQ(dairy.Params().lact_days, 300);
    EXPECT_EQ(cattle.Params().tf_sd_2, 20);
    EXPECT_EQ(sheep.Params().Urine_events, 10);
    EXPECT_EQ(sheep.Names().at(3), "*Dairy");
    EXPECT_FALSE(sheep.Mature());
    EXPECT_TRUE(sheep.IncludeGrowth());
    EXPECT_EQ(sheep.MEintake_sf(), 1);
    EXPECT_FALSE(sheep.Preg());
    EXPECT_FALSE(sheep.Lact());
    EXPECT_NEAR(dairy.Params().fNu_milk[elN], 0.16 * 0.03, 1e-7);
    EXPECT_NEAR(dairy.Params().fNu_milk[elC], 0.53 * 0.03 + 0.76 * 0.043 + 0.42 * 0.046, 1e-6);
}

TEST(AnimalParams, SupplementCompletion) {
    TQXanimal a(atSheep);
    const TAnimalSupp& c = a.Conc();
    EXPECT_NEAR(c.fS, 0.65, 1e-6);
    EXPECT_NEAR(c.digF, 0.6, 1e-6);
    EXPECT_NEAR(a.ECH4_coeff_conc, 0.736864, 1e-5);
    EXPECT_NEAR(a.phi_conc_ME, 30.0692, 1e-3);
    // The same completion is what the whole farm applies before handing a supplement down.
    TAnimalSupp s;
    s.fF = 0.2f;
    s.fP = 0.15f;
    s.digTot = 0.8f;
    CompleteAnimalSupp(s);
    EXPECT_FLOAT_EQ(s.digF, c.digF);
    // The energy function gives back the total digestibility the supplement was set with.
    for (const TAnimalSupp* x : {&a.Conc(), &a.MR(), &a.Forage()}) {
        const TFeedEnergy e = a.CalcFeedEnergy(x->fF, x->fP, x->fS, x->digF);
        EXPECT_NEAR(e.dig, x->digTot, 1e-6);
    }
}

TEST(AnimalParams, SupplementWithoutFibreOrBadMethaneReference) {
    TQXanimal a(atCattle);
    TAnimalSupp grain;
    grain.fF = 0;
    grain.fP = 0.1f;
    grain.digTot = 0.85f;
    a.SetConc(grain);
    EXPECT_EQ(a.Conc().digF, 0);
    EXPECT_NEAR(a.Conc().fS, 0.9, 1e-6);
    EXPECT_TRUE(std::isfinite(a.phi_conc_ME));
    EXPECT_EQ(a.ECH4_coeff_conc, 0);

    // A methane coefficient that cannot be computed is 0 and the energy is computed without it.
    TAnimalParams p = a.Params();
    p.fF_pas_CH4_ref = 0;
    a.SetParams(p);
    const TFeedEnergy e = a.CalcFeedEnergy(0.3f, 0.2f, 0.5f, 0.7f);
    EXPECT_EQ(e.ECH4, 0);
    EXPECT_NEAR(e.phi, (18.45 * e.dig - (0.136 * 0.2 - 0.1 * 0.04) * 30) / 0.45, 1e-3);
}

TEST(AnimalParams, OptimumFatWeight) {
    TQXanimal a(atSheep);
    a.Vars().W_P = 1.2f;
    EXPECT_NEAR(a.CalcWF_limits(), 0.6, 1e-5);
    a.Vars().W_P = 10;
    EXPECT_NEAR(a.CalcWF_limits(), 15, 1e-4);
    // A mature animal takes its mature protein whatever its own.
    a.Vars().W_P = 3;
    a.SetMature(true);
    EXPECT_NEAR(a.CalcWF_limits(), 15, 1e-4);

    // Between the ends the fat fraction of live weight rises linearly with live weight.
    a.SetMature(false);
    a.Vars().W_P = 5;
    const double F = a.CalcWF_limits(), W = 5 * 4.5 + F;
    EXPECT_NEAR(F / W, 0.1 + (0.25 - 0.1) * (W - 6) / (60 - 6), 1e-6);

    // A constant fat fraction (optimum equal to minimum) has a single root.
    TAnimalParams p = a.Params();
    p.fFmx_opt = p.fFmn;
    a.SetParams(p);
    a.Vars().W_P = 5;
    const double Fc = a.CalcWF_limits();
    EXPECT_NEAR(Fc / (5 * 4.5 + Fc), 0.1, 1e-6);
}

TEST(AnimalParams, BirthTwinsAndMaturity) {
    TQXanimal a(atSheep);
    a.SetPreg(true);
    a.DoBirth();
    EXPECT_NEAR(a.Vars().W, 6, 1e-5);
    EXPECT_NEAR(a.Vars().W_F, 0.6, 1e-6);
    EXPECT_FALSE(a.Preg());
    EXPECT_EQ(a.Vars().W_foetus, 0);

    TAnimalParams p = a.Params();
    p.n_foetus = 2;
    a.SetParams(p);
    EXPECT_NEAR(a.Params().W_kid_b, 4, 1e-6);
    a.DoBirth();
    EXPECT_NEAR(a.Vars().W, 4, 1e-5);
    EXPECT_NEAR(a.Vars().W_P, 0.8, 1e-6);

    TQXanimal m(atCattle);
    m.SetPreg(true);
    m.SetAge(40);
    m.DoMaturity();
    EXPECT_TRUE(m.Mature());
    EXPECT_TRUE(m.Preg());
    EXPECT_EQ(m.Age(), 0);
    EXPECT_NEAR(m.Vars().W, 600, 1e-3);
    // Requirement of a dry, non-pregnant animal: no pregnancy term in it.
    EXPECT_EQ(m.Vars().ME_preg_req, 0);
    EXPECT_GT(m.MEintakeMature_req(), 0);
    EXPECT_FLOAT_EQ(m.MEintakeMature_req(), m.Vars().ME_intake_opt_req);
}

TEST(AnimalParams, PregnancyAndLactationSetters) {
    TQXanimal a(atSheep);
    a.SetPreg(true);
    const TAnimalParams& p = a.Params();
    EXPECT_NEAR(a.Vars().W_foetus, p.W_kid_b * std::exp(-p.k_foetus * p.tau_Preg), 1e-6);
    EXPECT_NEAR(p.k_foetus, std::log(2.0) / 30, 1e-6);
    // Pregnancy runs for tau_Preg + 1 days of SetToday and ends on the next.
    for (int d = 1; d <= p.tau_Preg + 1; ++d) {
        a.SetToday(40000 + d);
        ASSERT_TRUE(a.Preg()) << d;
        EXPECT_EQ(a.PregDay(), d);
    }
    a.SetToday(40200);
    EXPECT_FALSE(a.Preg());

    a.SetLact(true);
    a.Vars().Milk_mx = 3;
    a.SetLact(true);
    EXPECT_EQ(a.Vars().Milk_mx, 0);
    a.SetToday(40201);
    EXPECT_EQ(a.LactDay(), 1);
    EXPECT_FLOAT_EQ(a.fn_ILact_sf, a.fn_ILact(1));
    EXPECT_EQ(a.fn_ILact(0), 0);
    EXPECT_NEAR(a.fn_ILact(p.Ilact_dymx), p.Ilact_mx_sf, 1e-6);
    EXPECT_LT(a.fn_FLact(10), 0);
    EXPECT_EQ(a.fn_FLact(p.Flact_dy0), 0);
}

TEST(AnimalParams, Trampling) {
    TQXanimal a(atSheep);
    a.SetOnPdk(true);
    const struct {
        Single sd;
        double expected;
    } cases[] = {{10, 0.02}, {100, 0.1}};
    for (const auto& c : cases) {
        a.SetSD(c.sd);
        EXPECT_NEAR(a.fn_trample(), c.expected, 1e-6) << c.sd;
    }
    a.SetOnPdk(false);
    EXPECT_EQ(a.fn_trample(), 0);
}

TEST(AnimalParams, DefaultFeedManagement) {
    TFeedMan growing, mature, lact, preg;
    TFeedMan_Wt wt;
    SetDefaultFeedMan(growing, mature, lact, preg, wt);
    for (int m = 1; m <= kMonths; ++m) {
        EXPECT_EQ(growing[atSheep][m].FeedOrder[1], fsPasture);
        EXPECT_EQ(growing[atSheep][m].FeedOrder[2], fsNone);
        EXPECT_EQ(mature[atCattle][m].FeedOrder[2], fsForage);
        EXPECT_FLOAT_EQ(preg[atCattle][m].Frg_an_mx, 4.5f);
        const TFeedMan_an& d = lact[atDairy][m];
        const int order[] = {fsConcMin, fsPasture, fsConcMax, fsForage, fsNone, fsNone};
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(d.FeedOrder[k], order[k - 1]) << k;
        EXPECT_FLOAT_EQ(d.Conc_an_mn, 1.8f);
        EXPECT_FLOAT_EQ(d.Itot_mx, 11.25f);
        EXPECT_FALSE(d.Implement_Itot_mx);
        EXPECT_EQ(lact[atSheep][m].FeedOrder[1], fsPasture);
        EXPECT_FLOAT_EQ(lact[atSheep][m].Itot_mx, 1.125f);
        EXPECT_FLOAT_EQ(wt[atSheep][m].W_an_start, 40);
        EXPECT_FLOAT_EQ(wt[atDairy][m].W_an_stop, 500);
        EXPECT_FLOAT_EQ(wt[atCattle][m].W_pas_stop, 900);
        EXPECT_FALSE(wt[atCattle][m].AlwaysAvailable);
    }
}

TEST(AnimalParams, AssignCopiesStateButNotLactationDay) {
    TQXanimal a(atDairy), b(atSheep);
    a.SetLact(true);
    a.SetToday(40000);
    a.SetToday(40001);
    a.SetSD(3.5f);
    a.SetWPasResidual(450);
    TAnimalSupp s;
    s.fF = 0.4f;
    s.fP = 0.1f;
    s.digTot = 0.7f;
    a.SetForage(s);
    b.Assign(&a);
    EXPECT_EQ(b.AnimalType(), atDairy);
    EXPECT_EQ(b.CoreAnimalType(), atDairy);
    EXPECT_FLOAT_EQ(b.Params().E_milk_L, a.Params().E_milk_L);
    EXPECT_TRUE(b.Lact());
    EXPECT_EQ(b.LactDay(), 0);
    EXPECT_EQ(b.SD(), 3.5f);
    EXPECT_EQ(b.WPasResidual(), 450);
    EXPECT_EQ(b.Forage().fF, 0.4f);
    EXPECT_EQ(b.phi_frg_ME, a.phi_frg_ME);
    EXPECT_EQ(b.fn_ILact_sf, a.fn_ILact_sf);
    b.Assign(nullptr);
    EXPECT_EQ(b.AnimalType(), atDairy);
}
