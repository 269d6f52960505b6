#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "case_name.h"
#include "model/climate.h"
#include "model/plant.h"
#include "model/routines.h"
#include "plant_test_support.h"
#include "platform/rtl/dates.h"

using namespace model;
using namespace plant_test;
using rtl::EncodeDate;

namespace {
struct Field {
    TQXPlant plant;
    Field(int type, int kind) : plant(type, kind) {
        plant.SetZTOptions(Options(true, true));
        plant.SetWaterParams(UniformWater(0.1f, 0.3f, 0.45f));
        plant.SetCanopyParams(WholeCanopy());
        plant.SetImplementMono(true);
        plant.Init(1);
    }
    // One whole day at the given weather and water content of the top layer. The day set-up
    // reads the environment the plant holds from the day before, so it is given today's first.
    void Day(TDateTime date, Single Tmn, Single Tmx, Single thTop = 0.3f) {
        TPlant_env e = DayEnv(Tmn, Tmx, 0.3f, 0.01f);
        e.th[1] = thTop;
        plant.SetEnv(e);
        plant.SetToday(date);
        plant.SetEnv(e);
        plant.RunOneDay();
        plant.CalcMassBalance();
    }
};

// The leaf turnover a day at mean temperature Tmean starts with, before any development
// multiplier; read before the day, while the water factor is still the previous day's.
Single BaseLeafTurnover(const TQXPlant& p, Single Tmean) {
    const double b = static_cast<double>(p.fn_LAR_T(Tmean)) * p.fn_LAR_GLFwater(p.Vars().GLF_water);
    return static_cast<Single>(std::min(1.0, 3 * b / p.Params().NoLeaves));
}

Single CropTurnoverMultiplier(int vegDay) {
    return vegDay <= 30 ? TempResponse_q(static_cast<Single>(vegDay), 0, 30, 30, 2) : 1.0f;
}
}  // namespace

TEST(PlantPhenology, AnnualPastureCyclesByCalendar) {
    Field f(8, kPlantKindPasture);  // annual ryegrass
    TQXPlant& p = f.plant;
    EXPECT_EQ(p.Phase(), 0);
    int emergences = 0;
    for (TDateTime d = EncodeDate(2001, 1, 1); d <= EncodeDate(2003, 12, 31); d += 1) {
        const rtl::DateParts dp = rtl::DecodeDate(d);
        f.Day(d, 8, 18);
        SCOPED_TRACE(dp.year * 10000 + dp.month * 100 + dp.day);
        if (dp.month == 4 && dp.day == 1) {
            ++emergences;
            EXPECT_EQ(p.Phase(), 2);
            EXPECT_EQ(p.veg_day_count, 1);
            EXPECT_NEAR(p.Vars().Wr_depth, 0.1f, 0.001f);
            EXPECT_EQ(p.Vars().Wroot[elC] > 0, true);  // the day's growth after the root reset
        }
        if (dp.month == 4 && dp.day == 30) {
            EXPECT_FLOAT_EQ(p.Vars().Wr_depth, 0.4f);  // day 30
        }
        if (dp.month == 12 && dp.day == 1) {
            EXPECT_EQ(p.Phase(), 3);
            EXPECT_EQ(p.Vars().Wr_depth, 0.4f);
        }
        if (dp.month == 1 && dp.day == 15 && dp.year > 2001) {
            EXPECT_EQ(p.Phase(), 4);
        }
        // The maturity date applies whatever the phase, so the absent plant of the first
        // months is mature from 15 January; neither phase grows.
        if (dp.year == 2001 && d < EncodeDate(2001, 4, 1)) {
            EXPECT_EQ(p.Phase(), d < EncodeDate(2001, 1, 15) ? 0 : 4);
            EXPECT_EQ(p.Vars().Wshoot[elC], 0.0f);
        }
        // Vegetative progress runs over the 244 days from emergence to anthesis.
        if (dp.month == 8 && dp.day == 1 && p.Phase() == 2) {
            EXPECT_FLOAT_EQ(p.fVeg, 123.0f / 244);
        }
    }
    EXPECT_EQ(emergences, 3);
}

// An annual's roots die at its re-emergence and go to the soil as dying roots do, layer by layer by
// the spread they had: over the layers down to the deepest rooting depth (0.4 m for annual
// ryegrass, the bottom of layer 6 of the default soil of four 5 cm layers over 10 cm ones), each
// layer's share by the distribution 1 / (1 + (z Wr_depth_mx / (Wr_depth Wr_depth_zh))^Wr_depth_q) at
// its middle z, at the depth the roots had reached before the reset. The re-emerged plant has no
// roots of its own yet that could turn over that day, so each layer receives the old roots alone.
// Every closure holds whatever layer the roots are put in: only the layers tell.
TEST(PlantPhenology, AnAnnualsRootsAtItsResetGoToTheLayersTheyHeld) {
    Field f(8, kPlantKindPasture);  // annual ryegrass
    TQXPlant& p = f.plant;
    const TDateTime reset = EncodeDate(2002, 4, 1);
    for (TDateTime d = EncodeDate(2001, 1, 1); d < reset; d += 1) f.Day(d, 8, 18);
    ASSERT_EQ(p.Phase(), 4);
    const TPlantVars before = p.Vars();
    const TPlantParams& par = p.Params();
    ASSERT_FLOAT_EQ(par.Wr_depth_mx, 0.4f);
    ASSERT_GT(before.Wr_depth, par.Wr_depth_0_annual);  // the reset's shallower spread would differ
    const double middles[] = {0.025, 0.075, 0.125, 0.175, 0.25, 0.35};
    double shares[6], sum = 0;
    for (int i = 0; i < 6; ++i) {
        const double r =
            middles[i] * par.Wr_depth_mx / (static_cast<double>(before.Wr_depth) * par.Wr_depth_zh);
        shares[i] = 1 / (1 + std::pow(r, static_cast<double>(par.Wr_depth_q)));
        sum += shares[i];
    }

    f.Day(reset, 8, 18);
    ASSERT_EQ(p.Phase(), 2);
    ASSERT_EQ(p.veg_day_count, 1);
    const TPlantVars& v = p.Vars();
    for (int el : {elC, elN}) {
        SCOPED_TRACE(el == elC ? "carbon" : "nitrogen");
        ASSERT_GT(before.Wroot[el], 0);
        for (int L = 1; L <= kMaxLayers; ++L) {
            const double expected = L <= 6 ? before.Wroot[el] * shares[L - 1] / sum : 0;
            EXPECT_NEAR(v.W_root2soil[el][L], expected, 1e-6 * before.Wroot[el]) << "layer " << L;
        }
    }
}

TEST(PlantPhenology, CropWaitsForMoistSoilToGerminate) {
    Field f(1, kPlantKindCrop);  // winter wheat
    TQXPlant& p = f.plant;
    p.DoSowing();
    EXPECT_EQ(p.Phase(), 1);
    TDateTime d = EncodeDate(2001, 3, 15);
    // Layer 1 below 85 % of field capacity: no emergence, however long.
    for (int i = 0; i < 200; ++i, d += 1) f.Day(d, 5, 15, 0.25f);
    EXPECT_EQ(p.Phase(), 1);
    EXPECT_EQ(p.germ_day_count, 200);
    EXPECT_EQ(p.Vars().Wshoot[elC], 0.0f);
    f.Day(d, 5, 15, 0.26f);
    EXPECT_EQ(p.Phase(), 2);
    EXPECT_EQ(p.germ_day_count, 0);
    EXPECT_EQ(p.veg_day_count, 0);
    EXPECT_EQ(p.Vars().Wr_depth, 0.1f);
    f.Day(d + 1, 5, 15);
    EXPECT_EQ(p.veg_day_count, 1);
    EXPECT_EQ(p.Vars().Wr_depth, static_cast<Single>(0.1L + 0.9L * TempResponse_q(1, 0, 30, 30, 2)));
}

TEST(PlantPhenology, WinterWheatWaitsForVernalisation) {
    Field winter(1, kPlantKindCrop), spring(2, kPlantKindCrop);
    for (Field* f : {&winter, &spring}) {
        f->plant.DoSowing();
        f->Day(EncodeDate(2001, 5, 1), 5, 15);
        for (int i = 1; i < 10; ++i) f->Day(EncodeDate(2001, 5, 1) + i, 5, 15);
        ASSERT_EQ(f->plant.Phase(), 2);
    }
    // Warm days: only spring wheat gathers thermal time.
    TDateTime d = EncodeDate(2001, 6, 1);
    for (int i = 0; i < 10; ++i, d += 1) {
        winter.Day(d, 12, 22);
        spring.Day(d, 12, 22);
    }
    EXPECT_EQ(winter.plant.veg2se_Tsum_count, 0.0f);
    EXPECT_FALSE(winter.plant.Vars().vswitch);
    EXPECT_FLOAT_EQ(spring.plant.veg2se_Tsum_count, 10 * (17.0f - 5));
    // Cold nights of 0 °C give 10 degree-days each; the 31st passes the 300 required.
    for (int i = 1; i <= 31; ++i, d += 1) {
        winter.Day(d, 0, 8);
        EXPECT_EQ(winter.plant.Vars().vswitch, i == 31) << i;
        EXPECT_EQ(winter.plant.veg2se_Tsum_count, 0.0f) << i;  // a mean of 4 °C is below the base
    }
    winter.Day(d, 12, 22);
    EXPECT_FLOAT_EQ(winter.plant.veg2se_Tsum_count, 12.0f);
}

TEST(PlantPhenology, GrainCropWalksThroughItsPhases) {
    Field f(2, kPlantKindCrop);  // spring wheat: 500, 100, 250 then 200, 300 degree-days above 5 °C
    TQXPlant& p = f.plant;
    p.DoSowing();
    TDateTime d = EncodeDate(2001, 9, 1);
    int lastPhase = 1, vegDays = 0;
    std::vector<int> phases;
    for (int day = 0; day < 400 && p.Phase() != 7; ++day, d += 1) {
        const Single base = BaseLeafTurnover(p, 15);
        const int before = p.Phase();
        f.Day(d, 10, 20);  // Tmean 15: 10 degree-days a day
        if (p.Phase() != lastPhase) {
            phases.push_back(p.Phase());
            if (p.Phase() == 5) {
                EXPECT_EQ(p.fVeg, 0.0f);
                EXPECT_GT(p.b2a_Tsum_count, 250.0f);
                EXPECT_EQ(p.Vars().Wr_depth, p.Params().Wr_depth_mx);
            }
            lastPhase = p.Phase();
        }
        // Vegetative days: from the day after emergence until anthesis resets the counters.
        if (before >= 2 && p.Phase() <= 4) {
            ++vegDays;
            ASSERT_EQ(p.veg_day_count, vegDays);
            EXPECT_FLOAT_EQ(p.gam_leaf, base * CropTurnoverMultiplier(vegDays)) << vegDays;
            if (vegDays >= 31) {
                EXPECT_FLOAT_EQ(p.gam_leaf, base) << vegDays;
            }
        }
    }
    EXPECT_EQ(phases, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_GT(p.Vars().Wgrain[elC], 0.0f);
    // Vegetative days after the emergence day: 51 + 11 + 26 days in phases 2 to 4 (each phase's
    // threshold over 10 degree-days a day, plus its first day), less the emergence day itself.
    EXPECT_EQ(vegDays, 87);
}

// How many days a grain crop spends in each phase at a constant mean temperature, and how far it
// has come through its vegetative and reproductive phases on the first and last days of each,
// worked by hand. Emergence comes on the 10th day after sowing, so the crop is seen sown (phase 1)
// at the end of 9 days. A later phase gathers dT = Tmean - Tsum_base a day from the day after it
// starts and ends on the day its sum first exceeds its threshold T; counting the day it starts, the
// crop is seen in it at the end of floor(T/dT) + 1 days.
// Progress, at the end of a day:
// - The emergence day resets the crop with fVeg = 1; no thermal time has been gathered yet.
// - Phases 2 to 4: fVeg = (the completed sub-phases at their thresholds + the current sum) /
//   veg_Tsum. On the day a sub-phase ends its sum is counted at its threshold and the next
//   sub-phase's sum is still 0, so the degree-days beyond the threshold are not counted.
// - Anthesis (the day phase 5 starts) sets fVeg and fRep to 0; fVeg stays 0 from then on.
// - Phase 5: fRep = the phase's own sum / rep_Tsum, also on the day that sum passes its threshold
//   and the crop moves to phase 6. Phase 6: fRep = (a2sd_Tsum + its own sum) / rep_Tsum.
// - Maturity (the day phase 7 starts) sets fRep to 0.
// - Spring wheat, base 5 °C at a mean of 15: dT 10; 500, 100, 250, 200, 300 degree-days: 51, 11,
//   26, 21, 31 days; veg_Tsum 850, rep_Tsum 500. Phase 2 on days 10..60, 3 on 61..71, 4 on
//   72..97, 5 on 98..118, 6 on 119..149, 7 from 150.
// - Maize, base 6 °C at a mean of 15: dT 9; 600, 200, 300, 200, 200 degree-days: 67, 23, 34, 23,
//   23 days; veg_Tsum 1100, rep_Tsum 400. Phase 2 on days 10..76, 3 on 77..99, 4 on 100..133,
//   5 on 134..156, 6 on 157..179, 7 from 180.
namespace {

struct ProgressDay {
    int day;  // counted from sowing: the first day after sowing is day 1
    int phase;
    double fVeg, fRep;
};

struct GrainPhaseCase {
    const char* what;
    int type;
    int days[7];  // days seen in phases 1..6 at the end of the day (entry 0 unused)
    std::vector<ProgressDay> progress;
};

const GrainPhaseCase kGrainCrops[] = {
    {"spring wheat",
     2,
     {0, 9, 51, 11, 26, 21, 31},
     {
         {10, 2, 1, 0},  // emergence
         {11, 2, 10 / 850.0, 0},
         {60, 2, 500 / 850.0, 0},  // 500 not yet exceeded
         {61, 3, 500 / 850.0, 0},  // 510 passes 500, counted as 500
         {62, 3, 510 / 850.0, 0},
         {71, 3, 600 / 850.0, 0},  // 500 + 100
         {72, 4, 600 / 850.0, 0},  // 110 passes 100
         {97, 4, 1, 0},            // 500 + 100 + 250
         {98, 5, 0, 0},            // 260 passes 250: anthesis
         {99, 5, 0, 10 / 500.0},
         {118, 5, 0, 200 / 500.0},
         {119, 6, 0, 210 / 500.0},  // 210 passes 200
         {120, 6, 0, 210 / 500.0},  // 200 + 10
         {149, 6, 0, 1},            // 200 + 300
         {150, 7, 0, 0},            // 310 passes 300: maturity
     }},
    {"maize",
     4,
     {0, 9, 67, 23, 34, 23, 23},
     {
         {10, 2, 1, 0},  // emergence
         {11, 2, 9 / 1100.0, 0},
         {76, 2, 594 / 1100.0, 0},
         {77, 3, 600 / 1100.0, 0},  // 603 passes 600
         {78, 3, 609 / 1100.0, 0},
         {99, 3, 798 / 1100.0, 0},    // 600 + 198
         {100, 4, 800 / 1100.0, 0},   // 207 passes 200
         {133, 4, 1097 / 1100.0, 0},  // 800 + 297
         {134, 5, 0, 0},              // 306 passes 300: anthesis
         {135, 5, 0, 9 / 400.0},
         {156, 5, 0, 198 / 400.0},
         {157, 6, 0, 207 / 400.0},  // 207 passes 200
         {158, 6, 0, 209 / 400.0},  // 200 + 9
         {179, 6, 0, 398 / 400.0},  // 200 + 198
         {180, 7, 0, 0},            // 207 passes 200: maturity
     }},
};

class GrainCropPhases : public ::testing::TestWithParam<GrainPhaseCase> {};

// A failing case is listed by its description.
void PrintTo(const GrainPhaseCase& c, std::ostream* os) {
    *os << c.what;
}

}  // namespace

TEST_P(GrainCropPhases, EachPhaseEndsAtItsOwnThreshold) {
    const GrainPhaseCase& c = GetParam();
    Field f(c.type, kPlantKindCrop);
    TQXPlant& p = f.plant;
    p.DoSowing();
    int days[8] = {};
    auto next = c.progress.begin();
    TDateTime d = EncodeDate(2001, 9, 1);
    for (int day = 1; day <= 400 && p.Phase() != 7; ++day, d += 1) {
        f.Day(d, 10, 20);  // Tmean 15
        ++days[p.Phase()];
        if (next != c.progress.end() && next->day == day) {
            SCOPED_TRACE(::testing::Message() << "day " << day);
            EXPECT_EQ(p.Phase(), next->phase);
            EXPECT_FLOAT_EQ(p.fVeg, static_cast<Single>(next->fVeg));
            EXPECT_FLOAT_EQ(p.fRep, static_cast<Single>(next->fRep));
            ++next;
        }
    }
    ASSERT_EQ(p.Phase(), 7);
    EXPECT_TRUE(next == c.progress.end()) << "not reached: day " << next->day;
    for (int phase = 1; phase <= 6; ++phase) EXPECT_EQ(days[phase], c.days[phase]) << "phase " << phase;
}

INSTANTIATE_TEST_SUITE_P(Table, GrainCropPhases, ::testing::ValuesIn(kGrainCrops), case_name::ByWhat());

TEST(PlantPhenology, TurnoverMultiplierOfEveryCropKind) {
    for (int type : {5, 6, 7}) {  // turnip, kale, rape
        Field f(type, kPlantKindCrop);
        TQXPlant& p = f.plant;
        p.DoSowing();
        TDateTime d = EncodeDate(2001, 9, 1);
        for (int i = 0; p.Phase() == 1 && i < 30; ++i, d += 1) f.Day(d, 0, 8);
        ASSERT_EQ(p.Phase(), 2) << type;
        for (int i = 0; i < 40 && p.Phase() == 2; ++i, d += 1) {
            const Single base = BaseLeafTurnover(p, 15);
            f.Day(d, 10, 20);
            if (p.Phase() != 2) break;
            EXPECT_FLOAT_EQ(p.gam_leaf, base * CropTurnoverMultiplier(p.veg_day_count))
                << type << " day " << p.veg_day_count;
        }
        EXPECT_GE(p.veg_day_count, 31) << type;
    }
}

TEST(PlantPhenology, TurnipBulbAndBrassicaReachMaturity) {
    Field turnip(5, kPlantKindCrop), kale(6, kPlantKindCrop);
    for (Field* f : {&turnip, &kale}) {
        f->plant.DoSowing();
        TDateTime d = EncodeDate(2001, 1, 1);
        // Kale needs vernalisation: cold nights first.
        for (int i = 0; i < 60 && f->plant.Phase() < 4; ++i, d += 1) f->Day(d, 0, 10);
        for (int i = 0; i < 600 && f->plant.Phase() < 4; ++i, d += 1) f->Day(d, 12, 24);
        EXPECT_EQ(f->plant.Phase(), 4);
    }
    EXPECT_GT(turnip.plant.Vars().Wgrain[elC], 0.0f);
    EXPECT_EQ(kale.plant.Vars().Wgrain[elC], 0.0f);
}

TEST(PlantPhenology, ZeroTargetsCountAsComplete) {
    // A grain crop whose later phases need no thermal time moves through them on cold days.
    Field f(2, kPlantKindCrop);
    TPlantParams params = f.plant.Params();
    params.veg2se_Tsum = 0;
    params.se2b_Tsum = 0;
    params.b2a_Tsum = 0;
    params.a2sd_Tsum = 0;
    params.sd2m_Tsum = 0;
    f.plant.SetParams(params);
    f.plant.DoSowing();
    TDateTime d = EncodeDate(2001, 7, 1);
    for (int i = 0; i < 20 && f.plant.Phase() < 7; ++i, d += 1) f.Day(d, 0, 4);  // below the 5 °C base
    EXPECT_EQ(f.plant.Phase(), 7);
    EXPECT_TRUE(std::isfinite(f.plant.fRep));

    // An annual pasture whose anthesis falls on its emergence day.
    Field a(8, kPlantKindPasture);
    params = a.plant.Params();
    params.mn_anthesis = 4;
    params.dy_anthesis = 1;
    params.days2maturity = 0;
    a.plant.SetParams(params);
    EXPECT_EQ(a.plant.Params().days2anthesis, 0);
    EXPECT_EQ(a.plant.Params().days2maturity, 0);
    a.Day(EncodeDate(2001, 4, 1), 8, 18);
    EXPECT_TRUE(std::isfinite(a.plant.fRep));
    EXPECT_TRUE(std::isfinite(a.plant.Vars().Balance[elC]));
}

TEST(PlantPhenology, TemperatureStressByClimateDay) {
    TClimate climate;
    const TDateTime start = EncodeDate(2001, 7, 1);
    struct DayT {
        Single tmn, tmx;
    };
    const DayT days[] = {{2.5f, 20}, {-1, 31}, {6, 14}, {6, 14}, {4, 40}, {10, 20}};
    TClimateDates dates = climate.Dates();
    dates.dt_start = start;
    climate.SetDates(dates);
    for (int i = 0; i < 6; ++i) {
        climate.SetToday(start + i);
        climate.SetTmn(days[i].tmn);
        climate.SetTmx(days[i].tmx);
        climate.SetRS(15e6f);
        climate.SetVP(1000);
    }
    dates.dt_end = start + 5;
    climate.SetDates(dates);
    climate.Init();

    TQXPlant plant(1, kPlantKindPasture);
    EXPECT_FALSE(plant.CalcTempStress());  // no climate
    plant.Climate = &climate;
    EXPECT_FALSE(plant.CalcTempStress());  // neither stress switched on
    EXPECT_EQ(plant.Tstress().Tstress_high[1], 1.0f);
    TPlantParams p = plant.Params();  // cold 0..5 °C over 100 degree-days, heat 30..35 °C
    p.Implement_low_temps = true;
    p.Implement_high_temps = true;
    plant.SetParams(p);
    ASSERT_TRUE(plant.CalcTempStress());
    const auto& low = plant.Tstress().Tstress_low;
    const auto& high = plant.Tstress().Tstress_high;
    EXPECT_EQ(low[0], 1.0f);
    EXPECT_EQ(high[0], 0.0f);
    EXPECT_FLOAT_EQ(low[1], 0.5f);
    EXPECT_EQ(low[2], 0.0f);
    EXPECT_FLOAT_EQ(low[3], 0.1f);  // recovers by Tmean/100 a day
    EXPECT_FLOAT_EQ(low[4], 0.2f);
    EXPECT_FLOAT_EQ(low[5], 0.2f * 0.8f);
    EXPECT_FLOAT_EQ(high[1], 0.1375f);  // from 0, by (25 − Tmean)/100
    EXPECT_FLOAT_EQ(high[2], 0.11f);    // 31 °C: times (35 − 31)/(35 − 30)
    EXPECT_FLOAT_EQ(high[3], 0.26f);
    EXPECT_FLOAT_EQ(high[4], 0.41f);
    EXPECT_EQ(high[5], 0.0f);  // 40 °C: full heat stress
    EXPECT_FLOAT_EQ(high[6], 0.1f);

    // A stress factor scales the day's gross photosynthesis.
    plant.SetZTOptions(Options(false, false));
    climate.SetToday(start + 1);
    plant.SetToday(start + 1);
    EXPECT_EQ(plant.Count(), 2);
    plant.SetEnv(DayEnv(10, 20, 0.3f, 0));
    plant.RunOneDay();
    EXPECT_EQ(plant.Vars().Pg_day, 0.0f);
}
