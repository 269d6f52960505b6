#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/nutrient.h"
#include "platform/rtl/dates.h"

using namespace model;
using rtl::EncodeDate;

namespace {

// A soil moisture state shared by every layer; contents as volume fractions.
TNuEnv Env(Single th, Single rain = 0, Single et = 0) {
    TNuEnv e;
    for (int L = 1; L <= kMaxLayers; ++L) {
        e.th[L] = th;
        e.thAD[L] = 0.05f;
        e.thW[L] = 0.12f;
        e.thFC[L] = 0.3f;
        e.thSat[L] = 0.45f;
    }
    e.AirTemp = 20;
    e.Rain = rain;
    e.ET = et;
    e.EvapSoil = et / 2;
    e.NI_inhib = 1;
    return e;
}

std::unique_ptr<TQXnutrient> Started(bool patches) {
    auto nu = std::make_unique<TQXnutrient>(2);
    TZTOptions o = nu->ZTOptions();
    o.IncludePatches = patches;
    nu->SetZTOptions(o);
    nu->SetEnv(Env(0.25f));
    nu->Init();
    nu->SetToday(EncodeDate(2010, 3, 1));
    nu->SetEnv(Env(0.25f));
    return nu;
}

// A nutrient model started on a soil of one horizon `depth` m deep, or on the deep default soil
// for 0.
std::unique_ptr<TQXnutrient> StartedOnSoil(Single depth) {
    auto nu = std::make_unique<TQXnutrient>(2);
    if (depth > 0) {
        TSoilParams s = nu->SoilParams();
        s.Horizons = 1;
        s.HorizonDepths[1] = depth;
        nu->SetSoilParams(s);
    }
    nu->SetEnv(Env(0.25f));
    nu->Init();
    return nu;
}

// Sheep urinating on the paddock: urine N only, no dung.
TNuAnimalInputs Urine(Single an_ha, Single events, Single area, Single urineN) {
    TNuAnimalInputs a;
    a.an_ha = an_ha;
    a.anUrine_events = events;
    a.anUrine_area = area;
    a.anUrine_in[elN] = urineN;
    return a;
}

}  // namespace

TEST(Nutrient, PresetsAndStartingProfile) {
    TQXnutrient nu(2);
    ASSERT_EQ(nu.Names().size(), 4u);
    EXPECT_EQ(nu.Names()[0], "System");
    EXPECT_EQ(nu.Names()[3], "*High OM");
    EXPECT_EQ(nu.p_mx(), 2);
    EXPECT_FLOAT_EQ(nu.Params().Cppm0_0[Fast], 7000);
    EXPECT_FLOAT_EQ(nu.Params().Cppm0_0[Slow], 21000);
    EXPECT_FLOAT_EQ(nu.Params().fNuOrg_0[Fast][elN], 0.083333336f);
    EXPECT_FLOAT_EQ(TQXnutrient(1).Params().fNuOrg_0[Slow][elN], 0.055555556f);
    EXPECT_FLOAT_EQ(TQXnutrient(3).Params().Cppm0_0[Slow], 30000);
    EXPECT_THROW(TQXnutrient(4), rtl::EArgumentError);

    // The inert pool: 3000 ppm at the surface, 2250 at 0.4 m, tending to 1500 at depth.
    EXPECT_FLOAT_EQ(nu.fn_Cppm0(Inert, 0), 3000);
    EXPECT_FLOAT_EQ(nu.fn_Cppm0(Inert, 0.4f), 2250);
    EXPECT_NEAR(nu.fn_Cppm0(Inert, 100), 1500, 0.01);
    // The "System" preset has no fast or slow profile, and no division by its zero depth.
    TQXnutrient sys(0);
    EXPECT_EQ(sys.fn_Cppm0(Fast, 0), 0);
    EXPECT_EQ(sys.fn_Cppm0(Slow, 0.3f), 0);

    nu.Init();
    const TNuVars& v = nu.Vars();
    const TSoilParams& s = nu.SoilParams();
    EXPECT_NEAR(v.Cppm[Inert][1], nu.fn_Cppm0(Inert, 0.025f), 0.01);
    EXPECT_NEAR(v.WOrg[Fast][elN][1], 0.083333336 * v.WOrg[Fast][elC][1], 1e-9);
    EXPECT_NEAR(v.WInorg[1][csNH4][1], nu.fn_InitNuDistn(csNH4, 0.025f) * s.ppm2kgm2[1], 1e-12);
    EXPECT_NEAR(v.CppmTot[1], v.Cppm[Fast][1] + v.Cppm[Slow][1] + v.Cppm[Inert][1], 0.01);
    for (int L = 1; L <= kMaxLayers; ++L) {
        for (TOMPool pool : {Fast, Slow, Inert})
            for (TElement e : {elP, elS, elK}) EXPECT_EQ(v.WOrg[pool][e][L], 0);
        for (int cls = 0; cls < 3; ++cls)
            for (TChemSpecies cs : {csPO4, csSO4, csK}) EXPECT_EQ(v.WInorg[cls][cs][L], 0);
    }
    EXPECT_FLOAT_EQ(v.WLitter[elC], 0.045f);
    EXPECT_FLOAT_EQ(v.WDung[elN], 0.045f * 0.06666667f);
    EXPECT_EQ(v.kLitter, 0.01f);
    EXPECT_EQ(nu.GetVars_IC().WOrg, v.WOrg);
    EXPECT_GT(v.C2N_30Tot, 0);
    // 0–30 cm concentration is the depth-weighted mean of the layers above 0.3 m.
    double c30 = 0;
    for (int L = 1; L <= 5; ++L) c30 += v.CppmTot[L] * s.dz[L] / 0.3;
    EXPECT_NEAR(v.Cppm_30, c30, 0.05);
}

TEST(Nutrient, UrineDistributionOverLayers) {
    TQXnutrient nu(2);
    const TLayerArrayS& d = nu.d2L_urine();
    EXPECT_NEAR(d[1], 5.0 / 9, 1e-6);
    EXPECT_NEAR(d[2], 3.0 / 9, 1e-6);
    EXPECT_NEAR(d[3], 1.0 / 9, 1e-6);
    EXPECT_EQ(d[4], 0);

    // Urine shallower than the first layer stays in it.
    TNuParams p = nu.Params();
    p.dUrine2soil = 0.02f;
    nu.SetParams(p);
    EXPECT_EQ(nu.d2L_urine()[1], 1);
    for (int L = 2; L <= kMaxLayers; ++L) EXPECT_EQ(nu.d2L_urine()[L], 0);

    // A soil shallower than the urine depth keeps all the urine within its layers.
    p.dUrine2soil = 0.15f;
    nu.SetParams(p);
    TSoilParams soil = nu.SoilParams();
    soil.Horizons = 1;
    soil.HorizonDepths[1] = 0.1f;
    nu.SetSoilParams(soil);
    ASSERT_EQ(nu.SoilParams().NoSoilLayers, 2);
    EXPECT_NEAR(nu.d2L_urine()[1] + nu.d2L_urine()[2], 1, 1e-6);
    EXPECT_EQ(nu.d2L_urine()[3], 0);
}

TEST(Nutrient, UrinePatchesGrowAndHoldTheUrine) {
    auto nu = Started(true);
    TNuParams p = nu->Params();
    p.lam_p = 0;
    nu->SetParams(p);
    const TNuAnimalInputs urine = Urine(20, 10, 0.25f, 0.01f);
    const double d = 20 * 1e-4 * 10 * 0.25;  // area fraction wetted per day

    const Single before = nu->fn_Wnu_tot()[elN];
    nu->SetAnimalInputs(urine);
    const double f = 2 * d - d * d;
    EXPECT_NEAR(nu->Vars().fa_patch, f, 1e-7);
    // Every kg of urine N is in the paddock, and all of it in the patch class.
    EXPECT_NEAR(nu->fn_Wnu_tot()[elN] - before, 20e-4 * 0.01, 1e-7);
    EXPECT_NEAR(nu->Vars().WInorg[2][csNH4][1] - nu->Vars().WInorg[1][csNH4][1], 20e-4 * 0.01 * 5 / 9 / f,
                1e-7);
    EXPECT_NEAR(nu->Vars().Urine_in[elN], 20e-4 * 0.01, 1e-10);

    nu->SetToday(EncodeDate(2010, 3, 2));
    nu->SetAnimalInputs(urine);
    EXPECT_NEAR(nu->Vars().fa_patch, f + (1 - f) * d, 1e-7);

    // Without patches the urine goes to the bulk soil by the layer shares.
    auto bulk = Started(false);
    const TNuVars start = bulk->Vars();
    bulk->SetAnimalInputs(urine);
    EXPECT_EQ(bulk->Vars().fa_patch, 0);
    for (int L = 1; L <= 4; ++L)
        EXPECT_NEAR(bulk->Vars().WInorg[1][csNH4][L] - start.WInorg[1][csNH4][L],
                    20e-4 * 0.01 * bulk->d2L_urine()[L], 1e-9);
    EXPECT_EQ(bulk->Vars().WInorg[0][csNH4][1], bulk->Vars().WInorg[1][csNH4][1]);
}

TEST(Nutrient, PatchesShrinkWithoutChangingThePaddockTotal) {
    auto nu = Started(true);
    nu->SetAnimalInputs(Urine(30, 10, 0.3f, 0.02f));
    const Single fa = nu->Vars().fa_patch;
    const Single total = nu->fn_Wnu_tot()[elN];
    nu->DecayPatches();
    EXPECT_NEAR(nu->Vars().fa_patch, fa * 0.98, 1e-9);
    EXPECT_NEAR(nu->fn_Wnu_tot()[elN], total, 2e-7);
}

TEST(Nutrient, BulkFertiliserGoesToTheBulkSoilOnly) {
    auto nu = Started(true);
    nu->SetAnimalInputs(Urine(30, 10, 0.3f, 0.02f));
    nu->SetBulkNuApp(true);
    const TNuVars before = nu->Vars();
    const Single fa = before.fa_patch;
    ASSERT_GT(fa, 0);
    TCSArrayS fert{};
    fert[csNH4] = 0.003f;
    fert[csNO3] = 0.001f;
    nu->ApplyFert(fert);
    const TNuVars& v = nu->Vars();
    EXPECT_NEAR(v.WInorg[1][csNH4][1] - before.WInorg[1][csNH4][1], 0.003, 1e-8);
    EXPECT_NEAR(v.WInorg[1][csNO3][1] - before.WInorg[1][csNO3][1], 0.001, 1e-8);
    EXPECT_EQ(v.WInorg[2][csNH4][1], before.WInorg[2][csNH4][1]);
    EXPECT_EQ(v.WInorg[2][csNO3][1], before.WInorg[2][csNO3][1]);
    EXPECT_NEAR(v.FertApp[elN], (1 - fa) * 0.004, 1e-9);

    nu->SetBulkNuApp(false);
    nu->ApplyFert(fert);
    EXPECT_NEAR(nu->Vars().WInorg[2][csNH4][1] - before.WInorg[2][csNH4][1], 0.003, 1e-8);
    EXPECT_NEAR(nu->Vars().FertApp[elN], (1 - fa) * 0.004 + 0.004, 1e-8);
}

TEST(Nutrient, VolatilisationOnlyWhenEvaporationExceedsTheWater) {
    struct Case {
        Single rain, irrig, et;
        bool volatilises;
    };
    const Case cases[] = {
        {0, 0, 6, true}, {4, 2, 6, false}, {6, 0, 6, false}, {0, 10, 6, false}, {1, 0, 6, true}};
    for (const Case& c : cases) {
        auto nu = Started(true);
        TNuEnv e = Env(0.25f, c.rain, c.et);
        e.Irrig = c.irrig;
        e.EvapSoil = c.et;
        nu->SetEnv(e);
        TCSArrayS fert{};
        fert[csNH4] = 0.003f;
        nu->ApplyFert(fert);
        nu->SetAnimalInputs(Urine(20, 10, 0.25f, 0.01f));
        nu->RunOneDay();
        const TNuVars& v = nu->Vars();
        EXPECT_EQ(v.VolatFert > 0, c.volatilises) << c.rain << " " << c.irrig;
        EXPECT_EQ(v.VolatUrine > 0, c.volatilises) << c.rain << " " << c.irrig;
        EXPECT_EQ(v.VolatSoil[1] > 0, c.volatilises) << c.rain << " " << c.irrig;
        if (c.volatilises) {
            const double excess = (c.et - c.rain - c.irrig) / 5.0;
            EXPECT_NEAR(v.VolatFert, excess * 0.2 * 0.003, 1e-9);
        }
    }
}

TEST(Nutrient, DenitrificationWaterResponses) {
    TQXnutrient nu(2);
    struct Case {
        Single phi, share, rate;
    };
    const double s1 = std::sin(M_PI / 2 * std::pow(0.05 / 0.4, 2));
    const Case cases[] = {
        {0.5f, 1, 0},  {0.6f, 1, 0}, {0.65f, 1, static_cast<Single>(s1)}, {0.7f, 1, -1}, {0.8f, 0.5f, -1},
        {0.9f, 0, -1}, {1.0f, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(nu.fn_water_denitrN2O(c.phi), c.share, 1e-6) << c.phi;
        if (c.rate >= 0) {
            EXPECT_NEAR(nu.fn_water_denitr(c.phi), c.rate, 1e-6) << c.phi;
        }
    }
    EXPECT_NEAR(nu.fn_nitr(100), 0.5, 1e-7);
    EXPECT_NEAR(nu.fn_denitr(20), 0.05, 1e-8);
    EXPECT_FLOAT_EQ(nu.fn_temp(20), 1);
    EXPECT_EQ(nu.fn_temp(-1), 0);
    EXPECT_EQ(nu.fn_temp(30), nu.fn_temp(25));
}

TEST(Nutrient, WaterFactorRisesToOneAtTheMidpoint) {
    TQXnutrient nu(2);
    nu.Init();
    for (Single th : {0.0f, 0.1f, 0.21f, 0.3f}) {
        nu.SetEnv(Env(th));
        const Single f = nu.f_WaterL()[3];
        if (th == 0) {
            EXPECT_EQ(f, 0);
        } else if (th >= 0.21f) {
            EXPECT_EQ(f, 1);
        } else {
            EXPECT_GT(f, 0);
            EXPECT_LT(f, 1);
        }
    }
}

TEST(Nutrient, FailingWaterFactorKeepsTheDeeperLayers) {
    TQXnutrient nu(2);
    nu.Init();
    nu.SetEnv(Env(0.25f));
    ASSERT_EQ(nu.f_WaterL()[5], 1);
    TNuEnv e = Env(0.15f);
    e.thW[3] = 0.3f;  // wilting above field capacity: the curve cannot be evaluated
    e.thFC[3] = 0.1f;
    e.th[3] = 0.05f;
    e.AirTemp = 10;
    nu.SetEnv(e);
    EXPECT_GT(nu.f_WaterL()[1], 0);
    EXPECT_LT(nu.f_WaterL()[1], 1);
    EXPECT_EQ(nu.f_WaterL()[5], 1);      // yesterday's value
    EXPECT_FLOAT_EQ(nu.f_Temp(), 0.5f);  // still set
}

// Nitrification and denitrification each at a rate far beyond what a layer holds: each takes what
// is there and no more, and the mineral N that leaves the layers is the N2O and N2 given off.
TEST(Nutrient, NitrogenTransformationsNeverTakeMoreThanTheLayerHolds) {
    struct Case {
        const char* name;
        Single TNuParams::*rate;
        TChemSpecies emptied;
        Single th;  // water content: wet enough to denitrify for the denitrification case
    };
    const Case cases[] = {
        {"nitrification", &TNuParams::vMx_Nitr, csNH4, 0.25f},
        {"denitrification", &TNuParams::vMx_DeNitr, csNO3, 0.44f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nu = Started(false);
        nu->SetEnv(Env(c.th));
        TNuVars start = nu->Vars();
        // Nitrate in every layer, so that the layer the rate empties had some to lose.
        for (int L = 1; L <= nu->SoilParams().NoSoilLayers; ++L) start.WInorg[1][csNO3][L] = 1e-4f;
        nu->SetVars(start);
        TNuParams p = nu->Params();
        p.*c.rate = 1e6f;  // far more than the layer holds
        nu->SetParams(p);
        nu->NitrifDenitrif();
        const TNuVars& v = nu->Vars();
        double before = 0, after = 0;
        for (int L = 1; L <= nu->SoilParams().NoSoilLayers; ++L) {
            for (TChemSpecies cs : {csNO3, csNH4}) {
                EXPECT_GE(v.WInorg[1][cs][L], 0) << L;
                before += start.WInorg[1][cs][L];
                after += v.WInorg[1][cs][L];
            }
            EXPECT_EQ(v.WInorg[1][c.emptied][L], 0) << L;
        }
        EXPECT_GT(v.SoilDeNitrN2O[1], 0);
        EXPECT_NEAR(before, after + v.SoilDeNitrN2O[1] + v.SoilDeNitrN2[1] + v.VolatSoil[1], 1e-9);
    }
}

// The fast pool's microbial yield rises with its decay rate. A rate far above the reference (as an
// initial-conditions file may hold) must not let the pool yield more carbon than it decomposes: its
// carbon would then grow without input, day after day, and its respiration would be negative.
TEST(Nutrient, FastPoolNeverYieldsMoreCarbonThanItDecomposes) {
    for (const Single times : {1.0f, 2.5f, 20.0f}) {
        SCOPED_TRACE(times);
        auto nu = Started(false);
        TNuVars start = nu->Vars();
        for (int L = 1; L <= kMaxLayers; ++L) start.kF[L] = times * nu->Params().kF_ref;
        nu->SetVars(start);
        const int layers = nu->SoilParams().NoSoilLayers;
        const auto soilC = [&](const TNuVars& v) {
            double c = 0;
            for (int L = 1; L <= layers; ++L)
                c += static_cast<double>(v.WOrg[Fast][elC][L]) + v.WOrg[Slow][elC][L];
            return c;
        };
        double respired = 0;
        for (int day = 0; day < 30; ++day) {
            nu->DecomposeSOM();
            for (int L = 1; L <= layers; ++L) {
                EXPECT_GE(nu->Vars().Cresp[L], 0) << "day " << day << ", layer " << L;
                respired += nu->Vars().Cresp[L];
            }
        }
        const TNuVars& v = nu->Vars();
        for (int L = 1; L <= layers; ++L) EXPECT_LE(v.WOrg[Fast][elC][L], start.WOrg[Fast][elC][L]) << L;
        // At the reference rate the pool respires; from 2.5 times it (a yield of one) it keeps it all.
        if (times < 2.5f) {
            EXPECT_GT(respired, 0);
        }
        EXPECT_NEAR(soilC(v) + respired, soilC(start), 1e-5 * soilC(start));
    }
}

TEST(Nutrient, ImmobilisingLayerKeepsItsOrganicN) {
    auto nu = Started(false);
    // Straw-like roots in layer 3 make its fast pool N-poor.
    TNuPlantInputs in;
    in.plWr_in[elC][3] = 2.0f;
    in.dig_Wr_in = 0.4f;
    in.dig_Wsh_in = 0.4f;
    nu->SetPlantInputs(in);
    nu->CalcPoolTotals();
    nu->SetEnv(Env(0.25f));
    const TNuVars before = nu->Vars();
    nu->DecomposeSOM();
    const TNuVars& v = nu->Vars();
    EXPECT_EQ(v.WInorg_mnz[elN][3], 0);
    EXPECT_LT(v.WOrg[Fast][elC][3], before.WOrg[Fast][elC][3]);
    EXPECT_GT(v.Cresp[3], 0);
    EXPECT_NEAR(v.WOrg[Fast][elN][3] + v.WOrg[Slow][elN][3],
                before.WOrg[Fast][elN][3] + before.WOrg[Slow][elN][3], 3e-8);
    // A layer with ordinary organic matter mineralises.
    EXPECT_GT(v.WInorg_mnz[elN][2], 0);
}

// The readers refuse litter and dung whose N per C DecayTakesNoMineralN refuses: up to that ratio
// their decay gives the first layer's NH4 N, past it, it takes NH4 away (into microbes no richer
// than the default's 0.125, at the yield 0.6: past an N:C of 0.2083).
TEST(Nutrient, DecayTakesMineralNOnlyPastTheRatioTheReadersRefuse) {
    const Single bmN = TQXnutrient(2).Params().fNuBM[elN];
    for (const bool dung : {false, true}) {
        for (const Single ratio : {0.05f, 0.2f, 0.2083f, 0.2084f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(dung ? "dung" : "litter") + " of N:C " + std::to_string(ratio));
            auto nu = Started(false);
            TNuVars v = nu->Vars();
            v.WLitter = v.WDung = TElArrayS{};
            TElArrayS& pool = dung ? v.WDung : v.WLitter;
            pool[elC] = 0.1f;
            pool[elN] = 0.1f * ratio;
            nu->SetVars(v);
            nu->SetEnv(Env(0.25f));
            const Single nh4 = nu->Vars().WInorg[1][csNH4][1];
            if (dung)
                nu->DungToSoil();
            else
                nu->LitterToSoil();
            const Single yield = dung ? nu->Params().Y_Dung : nu->Params().Y_Litter;
            const bool gives = DecayTakesNoMineralN(SurfaceNRatio(pool), bmN, yield);
            EXPECT_EQ(gives, ratio <= 0.2083f);
            if (gives)
                EXPECT_GE(nu->Vars().WInorg[1][csNH4][1], nh4);
            else
                EXPECT_LT(nu->Vars().WInorg[1][csNH4][1], nh4);
        }
    }
    // Microbes of no N, or a yield too small to count, decay nothing: no ratio takes mineral N.
    EXPECT_TRUE(DecayTakesNoMineralN(1, 0, 0.6f));
    EXPECT_TRUE(DecayTakesNoMineralN(1, 0.125f, 0.0005f));
}

// A temperature response scaled to 1 at 20 °C but with its optimum at 10 °C was negative between
// 0 and 10 °C, and the soil's respiration with it (-4.5 t C/ha a year): the run stops on the first
// day, naming the factor and its parameters.
TEST(Nutrient, NegativeTemperatureFactorStopsTheDay) {
    TQXnutrient nu(2);
    TNuParams p = nu.Params();
    p.Temp_opt = 10;
    nu.SetParams(p);
    nu.Init();
    TNuEnv e = Env(0.25f);
    e.AirTemp = 25;  // at or above the optimum the factor is its value there, still negative
    try {
        nu.SetEnv(e);
        ADD_FAILURE() << "a factor of " << nu.f_Temp() << " was taken";
    } catch (const rtl::EModelError& error) {
        EXPECT_EQ(
            std::string("The soil nutrients' temperature factor is -0.25 at 25 °C (Temp_mn 0, Temp_opt 10, "
                        "Temp_q 2): below 0, decomposition and nitrification would run backwards"),
            error.what());
    }
    // Below the least temperature it is 0, and with the preset's optimum of 20 °C never below 0.
    e.AirTemp = -1;
    EXPECT_NO_THROW(nu.SetEnv(e));
    EXPECT_EQ(nu.f_Temp(), 0);
    TQXnutrient preset(2);
    for (const Single t : {0.0f, 5.0f, 19.0f, 35.0f}) {
        e.AirTemp = t;
        preset.SetEnv(e);
        EXPECT_GE(preset.f_Temp(), 0) << t;
    }
}

// A decay rate of more than the pool a day (reference rates of 100, which the readers once took,
// warmed past 20 °C where the response passes 1) took more than the litter, the dung or a layer's
// pools held: litter of -11 t/ha and a soil C:N of -70. A day decays at most the whole pool.
TEST(Nutrient, ADayDecaysNoMoreThanThePoolHolds) {
    auto nu = Started(false);
    TNuParams p = nu->Params();
    p.kDung = 100;
    p.Temp_opt = 35;  // at 30 °C the temperature factor is 1.56
    nu->SetParams(p);
    TNuVars v = nu->Vars();
    v.kLitter = 100;
    for (int L = 1; L <= kMaxLayers; ++L) v.kF[L] = v.kS[L] = 100;
    nu->SetVars(v);
    TNuEnv e = Env(0.25f);
    e.AirTemp = 30;
    nu->SetEnv(e);
    ASSERT_GT(nu->f_Temp(), 1);
    const TNuVars before = nu->Vars();
    ASSERT_GT(before.WLitter[elC], 0);
    ASSERT_GT(before.WDung[elC], 0);
    nu->Decompose();
    const TNuVars& after = nu->Vars();
    // The litter and dung decay whole (what went to the soil before, their N too).
    for (const TElement el : {elC, elN}) {
        EXPECT_EQ(after.WLitter[el], 0) << el;
        EXPECT_EQ(after.WDung[el], 0) << el;
    }
    for (int L = 1; L <= nu->SoilParams().NoSoilLayers; ++L)
        for (const TOMPool pool : {Fast, Slow})
            for (const TElement el : {elC, elN}) EXPECT_GE(after.WOrg[pool][el][L], 0) << pool << el << L;
    // Nothing respired is more than what decayed.
    EXPECT_LE(after.Cresp_litter, before.WLitter[elC]);
    EXPECT_LE(after.Cresp_dung, before.WDung[elC]);
}

// The share of urine urea, fertiliser NH4 or the top layer's NH4 that volatilises is the day's
// evaporation beyond its water over a reference, times a fraction: on a dry day with a reference of
// a millimetre it passed 1, and more volatilised than there was (urine N inputs of -0.0035 kg N/ha,
// NH4 of -0.18 ppm). It is held to the whole amount.
TEST(Nutrient, NoMoreVolatilisesThanThereIs) {
    TNuParams p = TQXnutrient(2).Params();
    p.UreaVolat_frac = 1;
    p.K_volat = 1;
    p.Evap_volat_ref = 1;
    const auto dry = [&] {
        auto nu = Started(false);
        nu->SetParams(p);
        nu->SetEnv(Env(0.25f, 0, 10));  // 10 mm beyond the rain: a share of 10
        return nu;
    };
    {
        auto nu = dry();
        nu->SetAnimalInputs(Urine(20, 10, 0.25f, 0.01f));
        const TNuVars& v = nu->Vars();
        EXPECT_EQ(v.Urine_in[elN], 0);
        EXPECT_NEAR(v.VolatUrine, 20e-4 * 0.01, 1e-12);
    }
    {
        auto nu = dry();
        const Single nh4 = nu->Vars().WInorg[1][csNH4][1];
        TCSArrayS fert{};
        fert[csNH4] = 0.003f;
        nu->ApplyFert(fert);
        const TNuVars& v = nu->Vars();
        EXPECT_NEAR(v.VolatFert, 0.003, 1e-9);
        EXPECT_EQ(v.WInorg[1][csNH4][1], nh4);
    }
    {
        auto nu = dry();
        nu->NitrifDenitrif();
        const TNuVars& v = nu->Vars();
        EXPECT_GT(v.VolatSoil[1], 0);
        EXPECT_GE(v.WInorg[1][csNH4][1], 0);
    }
}

// Litter or dung whose N:C passes what its microbes take up (a rich plant's litter, the dung of a
// rich diet) takes NH4 from the top layer as it decays: with little NH4 there it took more than the
// layer held, NH4 went below 0 and its volatilisation with it (-141 g N/ha a day). It takes what
// the layer holds; the N that passes between the pools stays whole.
TEST(Nutrient, DecayTakesNoMoreNH4ThanTheTopLayerHolds) {
    for (const bool patches : {false, true})
        for (const bool dung : {false, true}) {
            SCOPED_TRACE(std::string(dung ? "dung" : "litter") + (patches ? " with patches" : ""));
            auto nu = Started(patches);
            TNuVars v = nu->Vars();
            v.WLitter = v.WDung = TElArrayS{};
            TElArrayS& pool = dung ? v.WDung : v.WLitter;
            pool[elC] = 0.1f;
            pool[elN] = 0.1f;
            for (int cls = 0; cls <= 2; ++cls) v.WInorg[cls][csNH4][1] = 1e-7f;
            nu->SetVars(v);
            nu->SetEnv(Env(0.25f));
            const TNuVars before = nu->Vars();
            const auto topN = [&](const TNuVars& s, int cls) {
                return static_cast<double>(s.WLitter[elN]) + s.WDung[elN] + s.WOrg[Fast][elN][1] +
                       s.WInorg[cls][csNH4][1];
            };
            if (dung)
                nu->DungToSoil();
            else
                nu->LitterToSoil();
            const TNuVars& after = nu->Vars();
            for (int cls = 1; cls <= nu->p_mx(); ++cls) {
                EXPECT_GE(after.WInorg[cls][csNH4][1], 0) << cls;
                EXPECT_NEAR(topN(after, cls), topN(before, cls), 1e-7) << cls;
            }
            EXPECT_LT(after.WInorg[1][csNH4][1], before.WInorg[1][csNH4][1]);
        }
}

TEST(Nutrient, RatiosOfEmptyPoolsAreZero) {
    auto nu = Started(false);
    TNuVars v = nu->Vars();
    for (int L = 1; L <= kMaxLayers; ++L)
        for (TOMPool pool : {Fast, Slow, Inert}) v.WOrg[pool][elN][L] = 0;
    nu->SetVars(v);
    EXPECT_EQ(nu->Vars().C2N_30Tot, 0);
    EXPECT_EQ(nu->Vars().C2N_30FS, 0);
    EXPECT_EQ(nu->Vars().C2N_30pool[Fast], 0);
    EXPECT_TRUE(std::isfinite(nu->Vars().fNuOrgTot[elN][1]));
}

// Each depth band's carbon is the mean of its layers weighed by their depth: no band may read richer
// than the richest layer in it (a band once counted past 100 % where its layers did not).
TEST(Nutrient, DepthBandsAreTheirLayersMeanCarbon) {
    auto nu = Started(false);
    const TSoilParams& s = nu->SoilParams();
    TNuVars v = nu->Vars();
    // Layer L holds L thousand ppm, all in the fast pool.
    for (int L = 1; L <= kMaxLayers; ++L) {
        v.WOrg[Fast][elC][L] = 1000.0f * static_cast<Single>(L) * s.ppm2kgm2[L];
        v.WOrg[Slow][elC][L] = v.WOrg[Inert][elC][L] = 0;
    }
    nu->SetVars(v);
    const TNuVars& t = nu->Vars();
    // Layers of 5 cm down to 20 cm, of 10 cm below.
    const struct {
        int band;
        double ppm;
    } bands[] = {{1, 1500}, {2, 3500}, {3, 5000}, {4, 6000}, {5, 7000}};
    for (const auto& b : bands) EXPECT_NEAR(t.Cppm_d[b.band], b.ppm, b.ppm * 1e-6) << "band " << b.band;
    EXPECT_NEAR(t.Cppm_30, (50 + 100 + 150 + 200 + 500) / 0.3, 1e-2);
}

TEST(Nutrient, HalfLivesOnlyOnTheLastDayOfTheYear) {
    auto nu = Started(false);
    nu->SetToday(EncodeDate(2010, 12, 30));
    nu->SetEnv(Env(0.25f));
    nu->RunOneDay();
    EXPECT_EQ(nu->Vars().HL_30F, 0);
    nu->SetToday(EncodeDate(2010, 12, 31));
    nu->SetEnv(Env(0.25f));
    nu->RunOneDay();
    EXPECT_GT(nu->Vars().HL_30F, 0);
    EXPECT_LT(nu->Vars().HL_30F, 1000);

    // With nothing decomposing all year both half-lives are 1000.
    TNuEnv cold = Env(0.25f);
    cold.AirTemp = -5;
    nu->SetToday(EncodeDate(2011, 1, 1));
    nu->SetEnv(cold);
    nu->RunOneDay();
    nu->SetToday(EncodeDate(2011, 12, 31));
    nu->SetEnv(cold);
    nu->RunOneDay();
    EXPECT_EQ(nu->Vars().HL_30F, 1000);
    EXPECT_EQ(nu->Vars().HL_30S, 1000);
}

// A soil shallower than 30 cm is read over its own depth: a 20 cm soil whose 0-10 and 10-20 cm read
// 3.03 and 2.26 % of carbon read 1.76 % in 0-30 cm, its carbon spread over 10 cm of soil it does not
// have, and its half-lives as long again as a deep soil's of the same rates. Soils of 30 cm and
// deeper are read over 30 cm.
TEST(Nutrient, ZeroToThirtyCentimetreValuesOfAShallowSoilAreOverItsOwnDepth) {
    // The half-lives of a deep soil whose every layer decays alike.
    const auto halfLives = [](TQXnutrient& nu) {
        nu.SetToday(EncodeDate(2010, 12, 31));
        nu.SetEnv(Env(0.25f));
        nu.RunOneDay();
        return std::pair{nu.Vars().HL_30F, nu.Vars().HL_30S};
    };
    auto deep = StartedOnSoil(0);
    const auto [deepF, deepS] = halfLives(*deep);
    ASSERT_GT(deepF, 0);
    ASSERT_LT(deepF, 1000);
    const Single pools[] = {1000, 3000, 2000};  // ppm of the fast, slow and inert pools in every layer
    for (const Single depth : {0.1f, 0.15f, 0.2f, 0.3f, 0.0f}) {
        SCOPED_TRACE(depth);
        auto nu = StartedOnSoil(depth);
        const TSoilParams& s = nu->SoilParams();
        if (depth > 0) {
            ASSERT_NEAR(s.SoilDepth, depth, 1e-6);
        }
        // The starting profile: on the 20 cm soil 0-30 cm is the mean of its two bands.
        if (depth == 0.2f) {
            EXPECT_NEAR(nu->Vars().Cppm_30, (nu->Vars().Cppm_d[1] + nu->Vars().Cppm_d[2]) / 2, 0.05);
        }
        TNuVars v = nu->Vars();
        for (int L = 1; L <= kMaxLayers; ++L)
            for (const TOMPool pool : {Fast, Slow, Inert}) v.WOrg[pool][elC][L] = pools[pool] * s.ppm2kgm2[L];
        nu->SetVars(v);
        EXPECT_NEAR(nu->Vars().Cppm_30, 6000, 6000 * 1e-5);
        for (const TOMPool pool : {Fast, Slow, Inert})
            EXPECT_NEAR(nu->Vars().Cppm_pool_30[pool], pools[pool], pools[pool] * 1e-5) << pool;
        const auto [f, sl] = halfLives(*nu);
        EXPECT_NEAR(f, deepF, deepF * 1e-5);
        EXPECT_NEAR(sl, deepS, deepS * 1e-5);
    }
}

// The N soil test is read over the part of the test depth the soil has, one rule with the 0-30 cm
// values: a 5 or 10 cm soil of 10 ppm of mineral N throughout read 3.33 or 6.67 ppm over the default
// 15 cm, its N spread over soil it does not have, and set off the soil-test fertiliser on N it had.
// A soil that reaches the test depth reads as a deep one.
TEST(Nutrient, SoilTestOfAShallowSoilIsOverTheDepthItHas) {
    for (const Single depth : {0.05f, 0.1f, 0.15f, 0.2f, 0.0f}) {  // of the one horizon, m; 0: deep default
        SCOPED_TRACE(depth);
        auto nu = StartedOnSoil(depth);
        ASSERT_FLOAT_EQ(nu->Params().SoilTestDepth, 0.15f);
        const TSoilParams& s = nu->SoilParams();
        TNuVars v = nu->Vars();
        v.fa_patch = 0.2f;
        for (int cls = 1; cls <= 2; ++cls)
            for (int L = 1; L <= kMaxLayers; ++L) {
                v.WInorg[cls][csNO3][L] = 4 * s.ppm2kgm2[L];
                v.WInorg[cls][csNH4][L] = 6 * s.ppm2kgm2[L];
            }
        nu->SetVars(v);
        for (int cls = 0; cls <= 2; ++cls)
            EXPECT_NEAR(nu->Vars().Inorg_ppm_test[cls][elN], 10, 10 * 1e-5) << "class " << cls;
    }
}

// A soil that ends inside a 10 cm band is read over the part of the band it has: a 15 cm soil of
// 6000 ppm throughout read 3000 ppm in 10-20 cm, its carbon spread over 5 cm of soil it does not
// have. A band below the soil holds no carbon and reads 0; a band the soil reaches reads as on a
// deep soil.
TEST(Nutrient, TenCentimetreBandsOfAShallowSoilAreOverTheDepthItHas) {
    const Single pools[] = {1000, 3000, 2000};  // ppm of the fast, slow and inert pools in every layer
    const struct {
        Single depth;  // of the soil's one horizon, m; 0 for the deep default soil
        int bands;     // the bands that hold soil
    } cases[] = {{0.05f, 1}, {0.1f, 1}, {0.15f, 2}, {0.2f, 2}, {0.3f, 3}, {0.4f, 4}, {0.5f, 5}, {0.0f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        auto nu = StartedOnSoil(c.depth);
        const TSoilParams& s = nu->SoilParams();
        TNuVars v = nu->Vars();
        for (int L = 1; L <= kMaxLayers; ++L)
            for (const TOMPool pool : {Fast, Slow, Inert}) v.WOrg[pool][elC][L] = pools[pool] * s.ppm2kgm2[L];
        nu->SetVars(v);
        const TNuVars& t = nu->Vars();
        for (int band = 1; band <= 5; ++band) {
            SCOPED_TRACE(band);
            if (band <= c.bands) {
                EXPECT_NEAR(t.Cppm_d[band], 6000, 6000 * 1e-5);
                EXPECT_GT(t.WOrg_d[band][elC], 0);
            } else {
                EXPECT_EQ(t.Cppm_d[band], 0);
                EXPECT_EQ(t.WOrg_d[band][elC], 0);
            }
        }
    }
}

TEST(Nutrient, InitialConditionsRoundTrip) {
    auto nu = Started(true);
    const TNuVars_IC ic = nu->GetVars_IC();
    nu->SetAnimalInputs(Urine(30, 10, 0.3f, 0.02f));
    nu->RunOneDay();
    EXPECT_NE(nu->Vars().WInorg, ic.WInorg);
    nu->SetVars_IC(ic);
    nu->Implement_Vars_IC();
    EXPECT_EQ(nu->Vars().WInorg, ic.WInorg);
    EXPECT_EQ(nu->Vars().WOrg, ic.WOrg);

    TQXnutrient copy(0);
    copy.Assign(nu.get());
    EXPECT_EQ(copy.NutrientType(), 2);
    EXPECT_EQ(copy.Vars().WOrg, nu->Vars().WOrg);
    EXPECT_EQ(copy.p_mx(), 2);
}
