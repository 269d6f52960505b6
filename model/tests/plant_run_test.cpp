// Years of daily growth of a grass, a legume and a grain crop over a real climate, driven the
// way a paddock drives a plant, with a simple bucket soil supplying water and mineral nitrogen.
// Every day the plant's carbon and nitrogen balances must close without a pool floor binding, and
// close from one day's end to the next (a day's set-up, an annual's re-emergence say, moves no mass
// unbooked); plants that give back a share of their dying tissue's carbon close as well, and so do
// plants whose tissues turn over faster than once a day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "model/climate.h"
#include "model/plant.h"
#include "model/testing/silo_test_data.h"
#include "plant_test_support.h"
#include "platform/rtl/dates.h"

using namespace model;
using namespace plant_test;

namespace {

// The first `years` years of a SILO file in a store at the store's default elevation, with the
// daily weather derived.
std::unique_ptr<TClimate> LoadFirstYears(const std::string& file, int years) {
    silo_test::SiloFile f = silo_test::ReadSilo(silo_test::ClimateFile(file));
    const int lastYear = rtl::DecodeDate(f.days.front().date).year + years - 1;
    std::erase_if(f.days,
                  [&](const silo_test::SiloDay& d) { return rtl::DecodeDate(d.date).year > lastYear; });
    return silo_test::LoadClimate(f, {.elevation = false, .summary = false});
}

struct Case {
    const char* name;
    const char* climateFile;
    int type, kind;
    Single carbonGivenBack = 0;            // the share of dying tissue's carbon given back (fNu_remob[C])
    void (*set)(TPlantParams&) = nullptr;  // parameters changed from the plant's defaults
};

// A failing case is listed by its name, not by the bytes of the record.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Turnover faster than once a day, from values a simulation file may hold: a sheath ten times as
// fast as its leaf; in a crop also leaves that appear at once (a grain crop's ripening then
// speeds both up as much as fourfold).
void SheathTenTimesTheLeaf(TPlantParams& p) {
    p.gam_sheath_sf = 10;
}
void FastTurnover(TPlantParams& p) {
    p.gam_sheath_sf = 10;
    p.Leaf_interval_ref = 1e-6f;
}

struct RunTotals {
    double maxShoot = 0, grain = 0, fixed = 0, uptake = 0, worstCRatio = 0, worstNRatio = 0;
    int harvests = 0;
};

class PlantRun : public ::testing::TestWithParam<Case> {
protected:
    // Eight years of each site's weather, loaded once for all the plants grown on it.
    static TClimate& Climate(const std::string& file) {
        static std::map<std::string, std::unique_ptr<TClimate>> loaded;
        auto& c = loaded[file];
        if (!c) c = LoadFirstYears(file, 8);
        return *c;
    }
};

// The carbon or nitrogen flow of the day through the plant, against which the balance is judged.
double DayFlux(const TPlantVars& v, int el) {
    return std::fabs(v.TotInputs[el]) + std::fabs(v.TotOutputs[el]) + std::fabs(v.dWsh[el]) +
           std::fabs(v.dWr[el]);
}

}  // namespace

TEST_P(PlantRun, DailyBalancesCloseOverYearsOfRealWeather) {
    const Case c = GetParam();
    TClimate* climate = &Climate(c.climateFile);
    ASSERT_TRUE(climate->ClimateSet());
    TQXPlant plant(c.type, c.kind);
    plant.Climate = climate;
    if (c.carbonGivenBack > 0 || c.set != nullptr) {
        TPlantParams params = plant.Params();
        if (c.carbonGivenBack > 0) params.fNu_remob[elC] = c.carbonGivenBack;
        if (c.set != nullptr) c.set(params);
        plant.SetParams(params);
    }
    plant.SetZTOptions(Options(true, true));
    const TPlant_WaterParams water = UniformWater(0.1f, 0.3f, 0.45f);
    plant.SetWaterParams(water);
    plant.SetImplementMono(true);
    plant.CalcTempStress();
    plant.Init(1);
    const TSoilParams& soil = plant.SoilParams();
    const int layers = soil.NoSoilLayers;

    TLayerArrayS th{}, no3{}, nh4{};
    for (int L = 1; L <= layers; ++L) {
        th[L] = 0.3f;
        no3[L] = L <= 6 ? 0.002f : 0.0005f;
        nh4[L] = L <= 6 ? 0.001f : 0.0002f;
    }
    RunTotals t;
    double resets = 0, givenBack = 0;
    const TClimateDates& dates = climate->Dates();
    for (TDateTime d = dates.dt_start; d <= dates.dt_end; d += 1) {
        const TPlantVars yesterday = plant.Vars();
        const rtl::DateParts dp = rtl::DecodeDate(d);
        SCOPED_TRACE(dp.year * 10000 + dp.month * 100 + dp.day);
        climate->SetToday(d);
        plant.SetToday(d);
        if (c.kind == kPlantKindCrop && dp.month == plant.Params().mn_sow && dp.day == plant.Params().dy_sow)
            plant.DoSowing();

        TPlant_env e{};
        e.JsPPF = climate->GetJsPPF();
        e.JdPPF = climate->GetJdPPF();
        e.DayLength = static_cast<Single>(climate->GetDayLength());
        e.SunSecs = static_cast<Single>(climate->GetSunSecs());
        e.Tmx = climate->GetTmx();
        e.Tmn = climate->GetTmn();
        e.Tmean = climate->GetTmean();
        e.Tday = climate->GetTday();
        e.Tnight = climate->GetTnight();
        e.C = climate->GetCO2();
        e.PotTransp = (plant.C3() ? climate->GetTranspC3() : climate->GetTranspC4()) * 0.001f;
        for (int L = 1; L <= layers; ++L) {
            e.th[L] = th[L];
            e.WInorg[1][csNO3][L] = no3[L];
            e.WInorg[1][csNH4][L] = nh4[L];
            e.Inorg_ppm[1][csNO3][L] = no3[L] / soil.ppm2kgm2[L];
            e.Inorg_ppm[1][csNH4][L] = nh4[L] / soil.ppm2kgm2[L];
        }
        plant.SetEnv(e);
        TPlant_CanopyParams canopy = WholeCanopy();
        canopy.LI_live_frac = 1 - TQXPlant::CalcLIkL(plant.Vars().LAI_live, plant.Params().k_light);
        plant.SetCanopyParams(canopy);

        const TPlantVars before = plant.Vars();
        plant.RunOneDay();
        plant.CalcMassBalance();
        const TPlantVars& v = plant.Vars();

        // The balances close.
        // Single-precision pools round at about 6e-8 of their size on every update, so the
        // balance is judged against the mass moved and held that day.
        for (int el : {elC, elN}) {
            const double scale = DayFlux(v, el) + std::fabs(before.Wshoot[el]) + std::fabs(before.Wroot[el]) +
                                 std::fabs(v.Wshoot[el]) + std::fabs(v.Wroot[el]);
            const double ratio = std::fabs(v.Balance[el]) / (scale * FLT_EPSILON + 1e-30);
            ASSERT_LE(ratio, 16) << "element " << el << " balance " << v.Balance[el] << " scale " << scale;
            (el == elC ? t.worstCRatio : t.worstNRatio) =
                std::max(el == elC ? t.worstCRatio : t.worstNRatio, ratio);
        }
        // From yesterday's end to today's: what came in less what went out, sown residues and the
        // roots of an annual's re-emergence included (they leave with the day's outputs).
        for (int el : {elC, elN}) {
            const double start = static_cast<double>(yesterday.Wshoot[el]) + yesterday.Wroot[el];
            const double end = static_cast<double>(v.Wshoot[el]) + v.Wroot[el];
            const double residual = start + v.TotInputs[el] - v.TotOutputs[el] - end;
            const double scale = DayFlux(v, el) + std::fabs(start) + std::fabs(end);
            ASSERT_LE(std::fabs(residual), 16 * FLT_EPSILON * scale + 1e-30)
                << "element " << el << " from yesterday: start " << start << " end " << end;
        }
        if (c.kind == kPlantKindPasture && plant.Annual() && plant.Phase() == 2 && plant.veg_day_count == 1 &&
            yesterday.Wroot[elC] > 0) {
            double toSoil = 0;
            for (int L = 1; L <= kMaxLayers; ++L) toSoil += v.W_root2soil[elC][L];
            EXPECT_GE(toSoil, yesterday.Wroot[elC] * (1 - 1e-5)) << "an annual's roots at its re-emergence";
            resets += yesterday.Wroot[elC];
        }
        givenBack += static_cast<double>(plant.nu_remob_leaf[elC]) + plant.nu_remob_sheath[elC] +
                     plant.nu_remob_root[elC];
        // No cohort pool reached its floor: the day's flows alone keep every pool at or above 0.
        for (int el : {elC, elN}) {
            // A pool emptied exactly may come out a rounding step below 0.
            auto rounding = [](double x, double y, double z) {
                return -4 * FLT_EPSILON * (x + y + z) - 1e-30;
            };
            auto check = [&](const RArray<Single, 1, 4>& W, const RArray<Single, 1, 4>& f, Single dW,
                             Single remob) {
                EXPECT_GE(W[1] + dW - f[1], rounding(W[1], dW, f[1]));
                for (int k = 2; k <= 3; ++k)
                    EXPECT_GE(W[k] + f[k - 1] - f[k], rounding(W[k], f[k - 1], f[k])) << k;
                EXPECT_GE(W[4] + f[3] - f[4] - remob, rounding(W[4], f[3], f[4] + remob));
            };
            check(before.Wleaf_ar[el], plant.flux_leaf[el], v.dW_leaf[el], plant.nu_remob_leaf[el]);
            check(before.Wsheath_ar[el], plant.flux_sheath[el], v.dW_sheath[el], plant.nu_remob_sheath[el]);
        }
        // Transpiration never takes more than the water above wilting point.
        for (int L = 1; L <= layers; ++L) {
            const Single extractable = std::max(0.0f, (th[L] - water.thW[L]) * soil.dz[L]);
            ASSERT_LE(v.TranspL[L], extractable * (1 + 1e-6f) + 1e-12f) << L;
        }

        // The soil follows: transpiration and uptake leave it, rain fills it from the top.
        Single rain = climate->GetRain() * 0.001f;
        for (int L = 1; L <= layers; ++L) {
            th[L] -= v.TranspL[L] / soil.dz[L];
            no3[L] = std::max(0.0f, no3[L] - v.Nu_up[1][csNO3][L]);
            nh4[L] = std::max(0.0f, nh4[L] - v.Nu_up[1][csNH4][L]);
            const Single room = std::max(0.0f, (0.3f - th[L]) * soil.dz[L]);
            const Single in = std::min(room, rain);
            th[L] += in / soil.dz[L];
            rain -= in;
        }
        nh4[1] += 0.00003f;  // mineralisation, about 110 kg N/ha a year
        nh4[2] += 0.00002f;

        t.maxShoot = std::max<double>(t.maxShoot, v.Wshoot[elC]);
        t.fixed += v.Nfix;
        t.uptake += static_cast<double>(v.Nu_up_tot[csNO3]) + v.Nu_up_tot[csNH4];
        if (c.kind == kPlantKindCrop && plant.Phase() == (plant.CropKind() == 0 ? 7 : 4)) {
            TPlantCropYieldVars y{};
            plant.DoHarvest(y, 0.0f);
            t.grain += y.Wgrain[elC];
            ++t.harvests;
        }
        // Grazing takes a share of the pasture every week, as the paddock would.
        if (c.kind == kPlantKindPasture && dp.day % 7 == 0 && v.Wshoot[elC] > 0.15f) {
            TElArrayS removed{};
            plant.Cut(removed, 0.08f);
        }
    }
    RecordProperty("worst_C_balance_ratio", std::to_string(t.worstCRatio));
    RecordProperty("worst_N_balance_ratio", std::to_string(t.worstNRatio));
    // The runs are real growth, not a plant idling at zero.
    EXPECT_GT(t.maxShoot, 0.1);
    EXPECT_GT(t.uptake, 0.01);
    if (c.kind == kPlantKindCrop) {
        EXPECT_GE(t.harvests, 6);
        EXPECT_GT(t.grain / t.harvests, 0.05);
    }
    if (plant.Legume()) {
        EXPECT_GT(t.fixed, 0.0);
    }
    if (c.kind == kPlantKindPasture && plant.Annual()) {
        EXPECT_GT(resets, 0) << "the annual never re-emerged with roots";
    }
    if (c.carbonGivenBack > 0) {
        EXPECT_GT(givenBack, 0.01) << "no carbon was given back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EightYears, PlantRun,
    ::testing::Values(
        Case{"PerennialRyegrass", "ruakura.silo.txt", 7, kPlantKindPasture},
        Case{"WhiteClover", "ruakura.silo.txt", 11, kPlantKindPasture},
        Case{"WinterWheat", "ruakura.silo.txt", 1, kPlantKindCrop},
        Case{"Kikuyu", "dalby.silo.txt", 13, kPlantKindPasture},
        Case{"SubClover", "dalby.silo.txt", 12, kPlantKindPasture},
        Case{"Maize", "dalby.silo.txt", 4, kPlantKindCrop},
        Case{"Turnip", "ruakura.silo.txt", 5, kPlantKindCrop},
        Case{"PerennialRyegrass_givesBackCarbon", "ruakura.silo.txt", 7, kPlantKindPasture, 0.3f},
        Case{"SubClover_givesBackCarbon", "dalby.silo.txt", 12, kPlantKindPasture, 0.3f},
        Case{"PerennialRyegrass_sheathTenTimesTheLeaf", "ruakura.silo.txt", 7, kPlantKindPasture, 0,
             SheathTenTimesTheLeaf},
        Case{"WinterWheat_fastTurnover", "ruakura.silo.txt", 1, kPlantKindCrop, 0, FastTurnover},
        Case{"Maize_fastTurnover", "dalby.silo.txt", 4, kPlantKindCrop, 0, FastTurnover},
        Case{"Turnip_fastTurnover", "ruakura.silo.txt", 5, kPlantKindCrop, 0, FastTurnover}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
