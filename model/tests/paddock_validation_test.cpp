// Single-paddock runs over real and synthetic climates, with the management a farm applies
// (irrigation and fertiliser schedules, a crop sown and harvested each year, a fire). Every day
// the balances of the soil water, the plants and the soil must close, the soil must lose exactly
// the N the plants take up, the light intercepted must stay within the light received and the
// shares must add up; every 31 December the paddock's C and N balances must close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "model/schedules.h"
#include "model/testing/paddock_test_support.h"

using namespace model;
using namespace paddock_test;

namespace {

// Synthetic weather is computed in memory; the other two are read from a SILO text file named
// after the place, so those scenarios need the shared climate folder.
enum class Weather { Synthetic, Dalby, Ruakura };

// One run of the suite. kScenarios fills this struct by position, so a field inserted anywhere but
// at the end shifts the flags of the rows after it, and the bools would still compile. Flags left
// off a row keep the defaults given here.
struct Scenario {
    const char* name;
    Weather weather;
    int firstYear, lastYear;
    bool soilWater, nutrients, patches;
    std::vector<int> slots;  // pasture slots on; empty for the crop sequence
    bool crop = false;       // winter wheat in slot 6, sown 15 March, harvested at maturity
    bool irrigate = false;
    bool fertilise = false;
    bool fire = false;   // burns on 1 September each year
    bool graze = false;  // urine and dung of grazing animals every day
    bool tree = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Scenario. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// Largest residuals seen over a run, relative to what they balance.
struct Worst {
    // These are gathered for the printed summary only; the pass or fail decision is made by
    // Closes.
    double water = 0, plant = 0, soil = 0, uptake = 0, year = 0;
};

// Keeps the larger of the old worst and this ratio. A scale of 0 is skipped, since there is
// nothing to be relative to. A NaN residual leaves the worst unchanged here, because std::max
// compares false; Closes is what catches it.
void Track(double& worst, double residual, double scale) {
    if (scale > 0) worst = std::max(worst, std::abs(residual) / scale);
}

// A balance residual is judged against the size of what it balances.
// The tolerances sit a few times above the rounding of single-precision stores.
bool Closes(double residual, double scale, double rel = 1e-6, double abs = 1e-9) {
    // The absolute part carries the check when the scale is near 0, for instance a plant with no
    // mass yet. With a scale of 15 and the default tolerances a residual up to about 1.5e-5
    // passes. A NaN residual compares false and so fails.
    return std::abs(residual) <= abs + rel * std::abs(scale);
}

// The grain is added up on harvest days, while the other fields are written once, on 31 December,
// so they hold the state at the end of the year.
struct YearTotals {
    double balanceC = 0, balanceN = 0, shootC = 0, soilC = 0, grainC = 0;
};

class PaddockRun : public ::testing::TestWithParam<Scenario> {
protected:
    // Fatal failures end the run early; the caller checks for them.
    void RunScenario(const Scenario& s, std::map<int, YearTotals>& years);
};

// Builds climate and paddock, then takes each day through a fixed order: set the date, check the
// light, apply management, run, harvest or burn, close the balances, check them. Management before
// the run is part of the day it simulates; harvest and fire act on the state the run leaves
// behind.
void PaddockRun::RunScenario(const Scenario& s, std::map<int, YearTotals>& years) {
    // The synthetic climate takes a number of years and the reader an inclusive last year, hence
    // the + 1: 2001 to 2004 gives 4 years.
    const ClimateSeries series =
        s.weather == Weather::Synthetic
            ? SyntheticClimate(s.firstYear, s.lastYear - s.firstYear + 1)
            : ReadSilo(ClimateFile(s.weather == Weather::Dalby ? "dalby.silo.txt" : "ruakura.silo.txt"),
                       s.firstYear, s.lastYear);
    const auto climate = MakeClimate(series);
    auto pdk = std::make_unique<TQXPaddock>(climate.get());
    pdk->SetZTOptions(Options(s.soilWater, s.nutrients, s.patches));
    // Clears every slot first, so that the plants present depend on the scenario alone and not on
    // the paddock's defaults.
    for (int ps = 1; ps <= kMaxSlots; ++ps) pdk->SetImplement_ps(false, ps);
    if (s.crop) {
        pdk->SetCropPdk(true);
        pdk->SetImplement_ps(true, kCropSlotFirst);
    }
    for (int ps : s.slots) pdk->SetImplement_ps(true, ps);
    // Edits a copy and hands it back, which keeps the other parameters at their defaults. Slots,
    // options and parameters are all set before Init, which starts the paddock on the climate's
    // first day.
    TPaddockParams pp = pdk->Params();
    pp.ImplementTree = s.tree;
    pdk->SetParams(pp);
    climate->SetToday(series.days.front().date);
    pdk->Init();

    TIrrigation irrigation;
    {
        // Params() gives a reference here, so the assignments change the schedule itself and no
        // setter call is needed.
        TIrrigParams& p = irrigation.Params();
        p.Implement = s.irrigate;
        p.IrrigOption = 2;
        p.SoilWaterFracCrit = 0.5f;
        p.Amount = 25;
        p.hour_start = 6;
        p.hour_end = 10;
        p.ApplydtRange = false;
        p.MinDaysBetweenApp = 3;
    }
    TFertilizer fertiliser;
    {
        TFertParams& p = fertiliser.Params();
        // Without the nutrient model the schedule stays off even if the scenario asks for
        // fertiliser.
        p.Implement = s.fertilise && s.nutrients;
        p.FertOption = 2;
        p.Amount[csNO3] = 0.0015f;
        p.Amount[csNH4] = 0.0015f;
        p.ApplydtRange = false;
        p.LeafNuFracCrit[elN] = 0.9f;
        p.MinDaysBetweenApp = 21;
    }
    // Both counters are raised at the start of each day, so the schedules see 1 on the first day
    // and again 1 on the day after an application.
    int daysSinceIrrig = 0, daysSinceFert = 0;

    Worst worst;
    for (const ClimateDay& day : series.days) {
        const TDateTime date = day.date;
        const rtl::DateParts dp = rtl::DecodeDate(date);
        // Tags each failure below with the date as one number, 15 March 2001 giving 20010315.
        SCOPED_TRACE(std::to_string(dp.year * 10000 + dp.month * 100 + dp.day));
        // The climate moves first, then the paddock, so that both stand on the same day before the
        // light is compared and management reads their state.
        climate->SetToday(date);
        pdk->SetToday(date);
        ++daysSinceIrrig;
        ++daysSinceFert;

        // Light: nothing intercepts more than reaches the sward.
        const TPaddockVars& v = pdk->Vars();
        const double light = static_cast<double>(climate->GetJsPPF()) + climate->GetJdPPF();
        // With a tree the sward is offered only the light outside the tree's cover: a cover of 0.2
        // would leave 80 % of it.
        const double sward = light * (s.tree ? 1 - pdk->Params().TreeCover : 1);
        ASSERT_GE(v.LI_live[0], -1e-6 * light);
        ASSERT_LE(v.LI_tot, sward * (1 + 1e-5) + 1e-6);
        ASSERT_LE(v.LI_live[0], v.LI_tot + 1e-4);
        ASSERT_GE(v.LI_dead, -1e-4);
        ASSERT_GE(v.LI_tot_frac, 0);
        ASSERT_LE(v.LI_tot_frac, 1 + 1e-5);
        ASSERT_TRUE(std::isfinite(v.LI_tot_frac));

        // Management as the whole farm applies it.
        if (s.irrigate) {
            irrigation.SetToday(date);
            irrigation.SetEnv(TIrrigEnv{pdk->Water().Vars().PAWfrac, v.GLF_water[0], daysSinceIrrig});
            // The schedule only decides and gives the amount; the water has to be applied here.
            // The counter restarts only when it did apply, otherwise the minimum interval would
            // never run out correctly.
            if (irrigation.Apply()) {
                pdk->Water().ApplyIrrig(irrigation.Params().hour_start, irrigation.Params().hour_end,
                                        irrigation.App());
                daysSinceIrrig = 0;
            }
        }
        // Runs on every day, irrigated or not, so that an amount from an earlier day does not
        // linger in the nutrient environment. It comes after the irrigation step, and working on a
        // copy of Env leaves its other fields as they were.
        TNuEnv ne = pdk->Nutrient().Env();
        ne.Irrig = pdk->Water().Vars().Irrig * 1000;
        pdk->Nutrient().SetEnv(ne);
        if (fertiliser.Params().Implement) {
            TFertEnv fe{};
            const Single opt = v.fNu_shoot_live_opt[elN][0];
            // Leaf N relative to its optimum, capped at 1: 0.03 against 0.04 gives 0.75. An
            // optimum of 0 counts as fully supplied, which also avoids dividing by 0.
            fe.LeafNuFrac[elN] = opt > 0 ? std::min(1.0f, v.fNu_shoot_live[elN][0] / opt) : 1.0f;
            fe.DaysSinceApp = daysSinceFert;
            fertiliser.SetToday(date);
            fertiliser.SetEnv(fe);
            if (fertiliser.Apply()) {
                pdk->Nutrient().ApplyFert(fertiliser.App());
                daysSinceFert = 0;
            }
        }
        if (s.graze && s.nutrients) {
            pdk->SetAnimalInputs(paddock_test::LightGrazingInputs());
        }
        // Sowing comes before the day's run, so the crop is already in the ground for that day and
        // the residues it discards fall into that day's balance.
        if (s.crop && dp.month == 3 && dp.day == 15) pdk->Plant(kCropSlotFirst).DoSowing();

        pdk->RunOneDay();
        // Maturity is tested after the run, so the crop is cut on the very day it reaches phase 7.
        // Indexing the map creates the year with zeros if it is new, which makes the += valid for
        // the first harvest.
        if (s.crop && pdk->Plant(kCropSlotFirst).Phase() == 7) {
            pdk->Harvest(0);
            years[dp.year].grainC += pdk->CropYield().Wgrain[elC];
        }
        const bool fireDay = s.fire && dp.month == 9 && dp.day == 1;
        if (fireDay) pdk->Burn(TFireParams{});
        // Must follow harvest and fire, since both take matter out of the paddock. The balances
        // checked below are the ones worked out here.
        pdk->CalcMassBalance();

        // Soil water.
        if (s.soilWater) {
            const TWaterVars& w = pdk->Water().Vars();
            Track(worst.water, w.Balance, w.TotalWater);
            ASSERT_TRUE(Closes(w.Balance, w.TotalWater)) << "water balance " << w.Balance;
        }
        // Plants and soil, C and N.
        const int lastEl = s.nutrients ? elN : elC;
        double uptake = 0;
        std::vector<const TCSPatchLayerArrayS*> plantUptake;
        for (int ps = 1; ps <= kMaxSlots; ++ps) {
            if (!pdk->ActivePlant(ps)) continue;
            const TPlantVars& pv = pdk->Plant(ps).Vars();
            for (int el = elC; el <= lastEl; ++el) {
                // The day's inputs belong to the scale, so that a very small plant is judged
                // against what passed through it as well as what it holds.
                const double scale = static_cast<double>(pv.Wshoot[el]) + pv.Wroot[el] + pv.TotInputs[el];
                Track(worst.plant, pv.Balance[el], scale);
                ASSERT_TRUE(Closes(pv.Balance[el], scale, 2e-5))
                    << "plant " << ps << " element " << el << " " << pv.Balance[el];
            }
            // Keeps a pointer to the plant's own array, not a copy. It is read further down on the
            // same day, before anything runs the plant again.
            plantUptake.push_back(&pv.Nu_up);
        }
        const TNuVars& nu = pdk->Nutrient().Vars();
        // Each patch class loses what the plants took from it, counted over its share of the area.
        const double fa = s.patches ? nu.fa_patch : 0;
        // Uptake is stored per patch class, so each is weighted by its area: with a patch fraction
        // of 0.1 the sum takes 0.9 of class 1 and 0.1 of class 2. Without patches class 2 is not
        // read at all.
        for (const TCSPatchLayerArrayS* up : plantUptake)
            for (int L = 1; L <= kMaxLayers; ++L)
                for (int cs : {csNO3, csNH4})
                    uptake += (1 - fa) * (*up)[1][cs][L] + (s.patches ? fa * (*up)[2][cs][L] : 0.0);
        const TElArrayS soilTotal = pdk->Nutrient().fn_Wnu_tot();
        for (int el = elC; el <= lastEl; ++el) {
            Track(worst.soil, nu.Balance[el], soilTotal[el]);
            ASSERT_TRUE(Closes(nu.Balance[el], soilTotal[el]))
                << "soil element " << el << " " << nu.Balance[el];
        }
        // What the soil lost beyond its losses to the outside is the plants' uptake.
        if (s.nutrients && !fireDay) {
            // If 0.003 left the soil in total and 0.001 of it left the paddock, the remaining
            // 0.002 must equal the summed uptake. The absolute tolerance is tighter than the
            // default because a day's N amounts are small. Fire days are left out, as Burn acts
            // after the plants have taken up their N.
            const double removed = static_cast<double>(nu.TotOutputs[elN]) - nu.PdkOutputs[elN];
            Track(worst.uptake, removed - uptake, nu.TotOutputs[elN]);
            ASSERT_TRUE(Closes(removed - uptake, nu.TotOutputs[elN], 1e-6, 1e-12))
                << removed << " vs " << uptake;
        }
        ASSERT_GE(nu.fa_patch, 0);
        ASSERT_LE(nu.fa_patch, 1);

        // Shares that must add up to 1.
        const TPaddockVars& t = pdk->Vars();
        // Shares of almost nothing have no meaning, so they are checked only while some shoot
        // carbon is standing, which may not be so after a harvest or a fire.
        if (t.Wtot[elC][0] > 1e-8) {
            double sum = 0;
            for (int ps = 1; ps <= kMaxSlots; ++ps) sum += t.fWtot[ps];
            ASSERT_NEAR(sum, 1, 1e-5);
            // Grain is neither live nor dead and neither leaf nor sheath in these shares, so both
            // sums need it added: 0.6 live, 0.3 dead and 0.1 grain make 1.
            const double grain = static_cast<double>(t.Wgrain[elC][0]) / t.Wtot[elC][0];
            ASSERT_NEAR(t.fWlive[0] + t.fWdead[0] + grain, 1, 1e-5);
            ASSERT_NEAR(t.fWleaf[0] + t.fWsheath[0] + grain, 1, 1e-5);
        }
        for (int ps = 1; ps <= kMaxSlots; ++ps) {
            if (!pdk->ActivePlant(ps)) continue;
            const struct {
                Single p, s, f;
            } tissues[] = {{t.fP_leaf_live[ps], t.fS_leaf_live[ps], t.fF_leaf_live[ps]},
                           {t.fP_sheath_live[ps], t.fS_sheath_live[ps], t.fF_sheath_live[ps]},
                           {t.fP_leaf_dead[ps], t.fS_leaf_dead[ps], t.fF_leaf_dead[ps]},
                           {t.fP_sheath_dead[ps], t.fS_sheath_dead[ps], t.fF_sheath_dead[ps]}};
            for (const auto& x : tissues) {
                ASSERT_GE(x.f, 0.05f - 1e-7f);
                ASSERT_GE(x.s, 0);
                // The last fraction has a floor of 0.05, so above 0.95 the three cannot add up to
                // 1: 0.97 and 0.05 already make 1.02. The sum is therefore required only up to
                // that point.
                if (x.p <= 0.95f) {
                    ASSERT_NEAR(x.p + x.s + x.f, 1, 1e-5);
                }
            }
            ASSERT_GE(t.Dig_tot[ps], 0);
        }
        ASSERT_GE(t.GLF_water[0], 0);
        ASSERT_LE(t.GLF_water[0], 1);
        ASSERT_TRUE(std::isfinite(t.Dig_tot[0]) && std::isfinite(t.LeafStage[0]));

        // The year.
        if (dp.month == 12 && dp.day == 31) {
            const TPaddockBalVars& b = pdk->BalVars();
            YearTotals& y = years[dp.year];
            y.balanceC = b.Balance[elC];
            y.balanceN = b.Balance[elN];
            y.shootC = t.Wtot[elC][0];
            y.soilC = nu.WOrg_Tot[elC];
            for (int el = elC; el <= lastEl; ++el) {
                // The year is judged against what the paddock holds at its end plus all that came
                // in through plants and soil.
                const double scale =
                    static_cast<double>(b.W_end[el]) + b.TotInputs_plant[el] + b.TotInputs_soil[el];
                Track(worst.year, b.Balance[el], scale);
                // An EXPECT, unlike the daily ASSERTs, so that a year that does not close is
                // reported and the later years still run.
                EXPECT_TRUE(Closes(b.Balance[el], scale, 4e-6))
                    << "year " << dp.year << " element " << el << " balance " << b.Balance[el] << " of "
                    << scale;
            }
        }
    }
    if (std::getenv("ZELTO_PRINT_TOTALS"))
        std::printf("%s worst relative residuals: water %.3g plant %.3g soil %.3g uptake %.3g year %.3g\n",
                    s.name, worst.water, worst.plant, worst.soil, worst.uptake, worst.year);
}

// Yearly totals of four runs as this code computes them, so that a change that moves the results
// is seen. When a change is meant to move them, rerun with ZELTO_PRINT_TOTALS=1 set and update.
struct Golden {
    // Must match a Scenario name exactly. A row whose name matches no scenario is never compared,
    // so renaming a scenario means renaming its rows here.
    const char* scenario;
    int year;
    double shootC, soilC, grainC;
};

// The crop rows have no shoot because the crop is already harvested by 31 December, and the
// pasture rows have no grain.
const Golden kGolden[] = {
    {"GrassClover_patches", 2002, 0.116528437, 15.4038992, 0},
    {"GrassClover_patches", 2004, 0.134194627, 16.1649113, 0},
    {"Crop_sequence", 2001, 0, 14.3720675, 0.145394459},
    {"Crop_sequence", 2004, 0, 14.1133776, 0.119468167},
    {"Fire_and_tree", 2004, 0.109155849, 15.231513, 0},
    {"Dalby_grassClover", 1991, 0.0977270901, 15.5892668, 0},
    {"Dalby_grassClover", 1994, 0.0855594501, 17.0634804, 0},
};

TEST_P(PaddockRun, BalancesCloseEveryDayAndYear) {
    const Scenario& s = GetParam();
    std::map<int, YearTotals> years;
    // An ASSERT inside the helper only returns from the helper. Without this wrapper the test
    // would go on to compare the totals of a run that was cut short.
    ASSERT_NO_FATAL_FAILURE(RunScenario(s, years));
    ASSERT_FALSE(years.empty());
    for (const auto& [year, y] : years) {
        EXPECT_GT(y.shootC + y.soilC, 0) << year;
        if (std::getenv("ZELTO_PRINT_TOTALS"))
            std::printf("%s %d C %.6g N %.6g shoot %.9g soil %.9g grain %.9g\n", s.name, year, y.balanceC,
                        y.balanceN, y.shootC, y.soilC, y.grainC);
    }
    for (const Golden& g : kGolden) {
        if (std::string(g.scenario) != s.name) continue;
        // Looks the year up before indexing, because indexing a missing year would insert zeros
        // and hide that it was never run.
        ASSERT_TRUE(years.count(g.year)) << g.year;
        const YearTotals& y = years[g.year];
        // Allows 1 part in 10,000, about 1.2e-5 on a shoot of 0.1165. The small absolute term is
        // for rows whose expected value is 0, where the relative part vanishes.
        EXPECT_NEAR(y.shootC, g.shootC, 1e-4 * g.shootC + 1e-9) << g.year;
        EXPECT_NEAR(y.soilC, g.soilC, 1e-4 * g.soilC) << g.year;
        EXPECT_NEAR(y.grainC, g.grainC, 1e-4 * g.grainC + 1e-9) << g.year;
    }
    if (s.crop) {
        // Summed over the run, so a single year without a harvest passes but a run without any
        // grain fails.
        double grain = 0;
        for (const auto& [year, y] : years) grain += y.grainC;
        EXPECT_GT(grain, 0) << "the crop was never harvested";
    }
}

// The values follow the field order of Scenario. In the crop rows the empty braces mean no pasture
// slots and the true after them switches the crop on.
const Scenario kScenarios[] = {
    {"GrassClover_patches",
     Weather::Synthetic,
     2001,
     2004,
     true,
     true,
     true,
     {1, 2},
     false,
     false,
     false,
     false,
     true},
    {"GrassClover_noPatches", Weather::Synthetic, 2001, 2004, true, true, false, {1, 2}},
    {"GrassClover_noNutrients", Weather::Synthetic, 2001, 2004, true, false, false, {1, 2}},
    {"GrassClover_dryland_noWater", Weather::Synthetic, 2001, 2002, false, true, false, {1, 2}},
    {"Crop_sequence", Weather::Synthetic, 2001, 2004, true, true, false, {}, true},
    {"Irrigated_fertilised", Weather::Synthetic, 2001, 2004, true, true, true, {1, 2}, false, true, true},
    {"Fire_and_tree",
     Weather::Synthetic,
     2001,
     2004,
     true,
     true,
     false,
     {1, 2, 3},
     false,
     false,
     false,
     true,
     false,
     true},
    {"Dalby_grassClover",
     Weather::Dalby,
     1990,
     1994,
     true,
     true,
     true,
     {1, 2},
     false,
     true,
     true,
     false,
     true},
    {"Ruakura_grassClover",
     Weather::Ruakura,
     1990,
     1994,
     true,
     true,
     true,
     {1, 2},
     false,
     false,
     true,
     true,
     true},
    {"Ruakura_crop", Weather::Ruakura, 1990, 1993, true, true, false, {}, true},
    {"Dalby_30years_grazedBurnt",
     Weather::Dalby,
     1971,
     2000,
     true,
     true,
     true,
     {1, 2},
     false,
     false,
     true,
     true,
     true},
    {"Ruakura_30years_irrigatedCrop", Weather::Ruakura, 1986, 2015, true, true, true, {}, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Paddock, PaddockRun, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& testInfo) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes and needs each to be unique, so scenario names must keep
                             // to that.
                             return std::string(testInfo.param.name);
                         });

}  // namespace
