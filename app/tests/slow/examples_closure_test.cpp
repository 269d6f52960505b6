// Every bundled example run over the thirty real years of its climate (Ruakura 1986-2015, Dalby
// 1971-2000) keeps its carbon, nitrogen and water: each day and each year, in every paddock it
// simulates, what the plants, the soil and the soil water held at the start, plus what came in, less
// what went out, is what they hold at the end, within the rounding of single-precision stores.
//
// The plants are balanced across days as well as within them: yesterday's end is today's start,
// so mass that a day's set-up moves (an annual pasture's roots when it re-emerges, say) is seen.
//
// ZELTO_CLOSURE_PRINT=1 prints each run's largest relative residuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "app/silo_climate.h"
#include "app/tests/sim_reader_test_support.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "testdata/testdata.h"

namespace app {
namespace {

using model::elC;
using model::elN;

struct Example {
    const char* file;
    int firstYear, lastYear;  // the climate file's thirty full years
};

// A failing case is listed by its file, not by the bytes of the record.
void PrintTo(const Example& e, std::ostream* os) {
    *os << e.file << ' ' << e.firstYear << '-' << e.lastYear;
}

const Example kExamples[] = {
    {"dairy_farm.ztsx", 1986, 2015},        {"dairy_rotation.ztsx", 1986, 2015},
    {"sheep_set_stocked.ztsx", 1986, 2015}, {"old_build_rotation.ztsx", 1986, 2015},
    {"cutting_trial.ztsx", 1971, 2000},     {"wheat_crop.ztsx", 1971, 2000},
};

// A residual is judged against the size of what it balances; the margins sit a few times above
// the rounding of the model's single-precision stores over a day (a year for the yearly ones).
bool Closes(double residual, double scale, double rel) {
    return std::abs(residual) <= 1e-9 + rel * std::abs(scale);
}
constexpr double kDayRel = 2e-5, kYearRel = 4e-6;

// C and N of the paddock's plants (shoot, grain and roots), per m².
double PlantMass(const model::TQXPaddock& pdk, int el) {
    double w = 0;
    for (int ps = 1; ps <= model::kMaxSlots; ++ps)
        if (pdk.ActivePlant(ps))
            w += static_cast<double>(pdk.Plant(ps).Vars().Wshoot[el]) + pdk.Plant(ps).Vars().Wroot[el];
    return w;
}

struct Worst {
    double plant = 0, soil = 0, water = 0, year = 0, yearWater = 0;
    void Track(double& worst, double residual, double scale) {
        if (scale > 0) worst = std::max(worst, std::abs(residual) / scale);
    }
};

// Runs the example over its climate's thirty years and checks every balance every day; `adjust`
// may change the loaded simulation before it starts. Fails at the first residual of each kind.
void RunClosed(const Example& e, const std::function<void(model::TQXsim&)>& adjust = {}) {
    SCOPED_TRACE(e.file);
    const auto r = testing::LoadExample(e.file);
    ASSERT_EQ(r->simCode, 0);
    model::TQXsim& sim = *r->sim;
    ASSERT_LE(ReadSiloClimateFile(*sim.Climate, testdata::ClimateFile(r->climateFile).string(),
                                  rtl::FormatSettings::Invariant()),
              kSiloPoorSummary);
    sim.FDates.dt_start = rtl::EncodeDate(e.firstYear, 1, 1);
    sim.FDates.dt_end = rtl::EncodeDate(e.lastYear, 12, 31);
    if (adjust) adjust(sim);
    rtl::ClearFloatingPointFlags();
    sim.Init();

    struct PaddockState {
        double plant[2] = {0, 0};  // yesterday's end, C and N
        double water = 0;          // the soil water at the start of the year
        double waterIn = 0, waterOut = 0;
        double waterDays = 0;  // the sum of the days' own residuals
    };
    model::RArray<PaddockState, 1, model::kMaxPaddocks> state{};
    const auto paddocks = [&](const std::function<void(int, model::TQXPaddock&)>& f) {
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            if (sim.GetImplementPaddock(p)) f(p, *sim.Paddocks[p]);
    };
    const bool nutrients = sim.ZTOptions().IncludeNutrient;
    const int lastEl = nutrients ? elN : elC;
    paddocks([&](int p, model::TQXPaddock& pdk) {
        for (int el = elC; el <= lastEl; ++el) state[p].plant[el] = PlantMass(pdk, el);
        state[p].water = pdk.Water().Vars().TotalWater;
    });
    // The first failure of each kind and element is reported; the run goes on to the end.
    bool failedPlant[2] = {false, false}, failedSoil[2] = {false, false}, failedYear[2] = {false, false};
    bool failedWater = false;
    Worst worst;
    int days = 0;
    for (double day = sim.FDates.dt_start; day <= sim.FDates.dt_end; ++day, ++days) {
        const rtl::DateParts d = rtl::DecodeDate(day);
        const std::string date =
            std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year);
        sim.SetToday(day);
        sim.RunOneDay();
        ASSERT_NO_THROW(rtl::CheckFloatingPoint("the simulated day")) << date;
        paddocks([&](int p, model::TQXPaddock& pdk) {
            PaddockState& s = state[p];
            for (int el = elC; el <= lastEl; ++el) {
                // The plants: yesterday's end, the day's inputs and outputs, today's end.
                double in = 0, out = 0;
                for (int ps = 1; ps <= model::kMaxSlots; ++ps) {
                    if (!pdk.ActivePlant(ps)) continue;
                    in += pdk.Plant(ps).Vars().TotInputs[el];
                    out += pdk.Plant(ps).Vars().TotOutputs[el];
                }
                const double end = PlantMass(pdk, el);
                const double residual = s.plant[el] + in - out - end;
                worst.Track(worst.plant, residual, end + in);
                if (!failedPlant[el] && !Closes(residual, end + in, kDayRel)) {
                    failedPlant[el] = true;
                    ADD_FAILURE() << date << ", paddock " << p << ": the plants' " << (el == elC ? "C" : "N")
                                  << " fails to close by " << residual * 10000 << " kg/ha (start "
                                  << s.plant[el] * 10000 << ", in " << in * 10000 << ", out " << out * 10000
                                  << ", end " << end * 10000 << ")";
                }
                s.plant[el] = end;
                // The soil's own balance of the day.
                const double soil = pdk.Nutrient().Vars().Balance[el];
                const double soilScale = pdk.Nutrient().fn_Wnu_tot()[el];
                worst.Track(worst.soil, soil, soilScale);
                if (!failedSoil[el] && !Closes(soil, soilScale, kDayRel)) {
                    failedSoil[el] = true;
                    ADD_FAILURE() << date << ", paddock " << p << ": the soil's " << (el == elC ? "C" : "N")
                                  << " fails to close by " << soil * 10000 << " kg/ha";
                }
            }
            // The soil water's balance of the day, in metres.
            const model::TWaterVars& w = pdk.Water().Vars();
            worst.Track(worst.water, w.Balance, w.TotalWater);
            if (!failedWater && !Closes(w.Balance, w.TotalWater, kDayRel)) {
                failedWater = true;
                ADD_FAILURE() << date << ", paddock " << p << ": the soil water fails to close by "
                              << w.Balance * 1000 << " mm";
            }
            s.waterIn += static_cast<double>(pdk.Water().Env().Rain) + w.Irrig;
            s.waterOut += static_cast<double>(w.Transp) + w.Evap + w.Runoff + w.Drainage;
            s.waterDays += w.Balance;

            if (d.month != 12 || d.day != 31) return;
            // The paddock's own yearly balance: plants and soil together, from 1 January.
            const model::TPaddockBalVars& b = pdk.BalVars();
            for (int el = elC; el <= lastEl; ++el) {
                const double scale =
                    static_cast<double>(b.W_end[el]) + b.TotInputs_plant[el] + b.TotInputs_soil[el];
                worst.Track(worst.year, b.Balance[el], scale);
                if (!failedYear[el] && !Closes(b.Balance[el], scale, kYearRel)) {
                    failedYear[el] = true;
                    ADD_FAILURE() << d.year << ", paddock " << p << ": the year's " << (el == elC ? "C" : "N")
                                  << " fails to close by " << b.Balance[el] * 10000 << " kg/ha";
                }
            }
            // The year's water from the day's fluxes (rain and irrigation in; evaporation,
            // transpiration, runoff and drainage out) closes as its days do: nothing moves the
            // water between one day's end and the next day's start.
            const double yearWater = s.water + s.waterIn - s.waterOut - w.TotalWater;
            const double moved = yearWater - s.waterDays;
            worst.Track(worst.yearWater, moved, w.TotalWater + s.waterIn);
            EXPECT_TRUE(Closes(moved, w.TotalWater + s.waterIn, kYearRel))
                << d.year << ", paddock " << p << ": the year's water fails to close by " << yearWater
                << " where its days leave " << s.waterDays;
            s.water = w.TotalWater;
            s.waterIn = s.waterOut = s.waterDays = 0;
        });
    }
    EXPECT_EQ(days,
              static_cast<int>(rtl::EncodeDate(e.lastYear, 12, 31) - rtl::EncodeDate(e.firstYear, 1, 1)) + 1);
    if (std::getenv("ZELTO_CLOSURE_PRINT"))
        std::printf(
            "%s worst relative residuals: plants %.3g soil %.3g water %.3g year %.3g year's water %.3g\n",
            e.file, worst.plant, worst.soil, worst.water, worst.year, worst.yearWater);
}

class ExampleClosure : public ::testing::TestWithParam<Example> {};

TEST_P(ExampleClosure, CarbonNitrogenAndWaterCloseEveryDayAndYearOfThirtyYears) {
    RunClosed(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleClosure, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<Example>& testInfo) {
                             std::string name = testInfo.param.file;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

// Every plant of the run's paddocks takes `set` on its parameters.
void SetEveryPlant(model::TQXsim& sim, void (*set)(model::TPlantParams&)) {
    for (int p = 1; p <= model::kMaxPaddocks; ++p)
        for (int ps = 1; ps <= model::kMaxSlots; ++ps) {
            model::TQXPlant& plant = sim.Paddocks[p]->Plant(ps);
            model::TPlantParams params = plant.Params();
            set(params);
            plant.SetParams(params);
        }
}

// Turnover rates above one a day, from values a simulation file may hold: a sheath turning over
// up to ten times as fast as the leaf (gam_sheath_sf, 0..10), leaves that appear at once
// (Leaf_interval_ref or NoLeaves just above 0) in a crop whose ripening speeds turnover up to
// fourfold. A day's turnover takes no more than a cohort holds, so no cohort is emptied past
// nothing and refilled from nowhere.
struct FastTurnover {
    const char* name;
    int example;  // in kExamples
    void (*set)(model::TPlantParams&);
};

void PrintTo(const FastTurnover& c, std::ostream* os) {
    *os << c.name;
}

const FastTurnover kFastTurnover[] = {
    {"DairyFarmSheathTenTimesTheLeaf", 0, [](model::TPlantParams& p) { p.gam_sheath_sf = 10; }},
    {"SheepSetStockedSheathTenTimesTheLeaf", 2, [](model::TPlantParams& p) { p.gam_sheath_sf = 10; }},
    {"WheatCropLeavesAppearAtOnce", 5, [](model::TPlantParams& p) { p.Leaf_interval_ref = 1e-6f; }},
    {"WheatCropOfAMillionthOfALeaf", 5, [](model::TPlantParams& p) { p.NoLeaves = 1e-6f; }},
};

class ExampleClosureFastTurnover : public ::testing::TestWithParam<FastTurnover> {};

TEST_P(ExampleClosureFastTurnover, CarbonNitrogenAndWaterCloseEveryDayAndYear) {
    const FastTurnover& c = GetParam();
    RunClosed(kExamples[c.example], [&](model::TQXsim& sim) { SetEveryPlant(sim, c.set); });
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleClosureFastTurnover, ::testing::ValuesIn(kFastTurnover),
                         [](const ::testing::TestParamInfo<FastTurnover>& i) {
                             return std::string(i.param.name);
                         });

// The dairy farm with its plants giving back 30 % of the carbon of dying tissue: what they give
// back goes into the day's new tissue, so nothing leaves the plants unbooked.
TEST(ExampleClosureCarbonGivenBack, DairyFarmClosesWithThirtyPercentOfDyingCarbonGivenBack) {
    RunClosed(kExamples[0], [](model::TQXsim& sim) {
        SetEveryPlant(sim, [](model::TPlantParams& p) { p.fNu_remob[elC] = 0.3f; });
    });
}

}  // namespace
}  // namespace app
