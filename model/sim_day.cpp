// The whole farm's day: calendar counters, phase switch, paddock set-up, herd events, irrigation,
// fertiliser with the three-day urea split, the nitrification inhibitor, the management option,
// stocking density, fire and the paddocks' mass balances.
#include <algorithm>
#include <string>

#include "model/routines.h"
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Shares of a urea application put on over the three days after it, in order.
constexpr Single kUreaSplit[3] = {0.25f, 0.5f, 0.25f};
constexpr int kUreaIdleDay = 4;

// An animal's body, without a conceptus, kg.
double BodyOf(const TQXanimal& an) {
    const TAnimalVars& v = an.Vars();
    return static_cast<double>(v.W_P) + v.W_F + v.W_H;
}

}  // namespace

void TQXsim::RunOneDay() {
    ++FSimDay;
    if ((FSimDay - 1) % 7 == 0) ++FSimWeek;
    uint16_t y16 = 0, m16 = 0, d16 = 0;
    FSimLastDayOfMonth = IsLastDayOfMonth(FToday, y16, m16, d16);
    const int y = y16, m = m16, d = d16;
    const int core = Core();
    if (d == 1 && m == 1) FWeanerImportedYr[core] = false;
    if (FManOption == 2) {
        for (int j = 1; j <= kRotationPhases; ++j) {
            const TMP_GrazeParams& g = FMP_GrazeParams_array[j];
            if (FMP_implement_phase[j] && g.mn_start == m && g.dy_start == d) {
                SetMP_phase(j);
                break;
            }
        }
    }
    FSimDayOfMonth = d;
    if (d == 1) {
        ++FSimMonth;
        if (m == 1) ++FSimYear;
    }
    Climate->SetToday(FToday);
    const int testPatch = BulkNuTest && FZTOptions.IncludePatches ? 1 : 0;

    // Each paddock's start of the day reads the shared climate and writes only its own entries.
    ForEachPaddock([&](int p) {
        TQXPaddock& pdk = *Paddocks[p];
        pdk.SetToday(FToday);
        ++DaysSinceApp_Fert[p];
        ++DaysSinceApp_Irrig[p];
        const Extended deficit = static_cast<Extended>(RainDeficit_Irrig[p]) + Climate->GetFAO56() -
                                 static_cast<Extended>(Climate->GetRain());
        RainDeficit_Irrig[p] = static_cast<Single>(std::max(0.0L, deficit));
        if (FAnimalSim) {
            pdk.SetAnIntake_pas(0);
            pdk.SetAnIntake_frg(0);
            pdk.SetAnIntake_conc(0);
            pdk.SetAnIntake_MR(0);
        }
    });
    if (FAnimalSim) DoHerdDynamics();
    for (int s = 1; s <= kAnimalSystems; ++s) FBodyAfterHerd[s] = BodyOf(*Animals[s]);

    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p]) continue;
        if (ImplementIrrig[p]) ApplyIrrigation(p);
        TQXPaddock& pdk = *Paddocks[p];
        TNuEnv env = pdk.Nutrient().Env();
        env.Irrig = pdk.Water().Vars().Irrig * 1000;
        pdk.Nutrient().SetEnv(env);
        if (FZTOptions.IncludeNutrient && ImplementFert[p]) ApplyFertiliser(p, testPatch);
        if (RotationReleaseCut[p] || RotationReleaseGraze[p]) ReleaseDays[p] = 0;
        ++ReleaseDays[p];
        if (AllocateToCut[p]) ++CutAllocateDays[p];
        RotationReleaseCut[p] = false;
        RotationReleaseGraze[p] = false;
        if (ImplementNI[p]) ApplyInhibitor(p);
    }

    switch (FManOption) {
        case 0: RunOneDay_Cut(); break;
        case 1: RunOneDay_SPgraze(); break;
        case 2: RunOneDay_MPgraze(); break;
        case 3: RunOneDay_Crop(); break;
        default: break;  // cells have no daily management
    }

    if (FManOption == 1) {
        TQXPaddock& pdk = *Paddocks[FSingle_pdk];
        pdk.SetSD(0);
        if (AnimalsOnPdk[FSingle_pdk])
            pdk.SetSD(static_cast<Single>(Fan_no_tot / static_cast<Extended>(pdk.Params().area)));
    } else if (FManOption == 2 && FMP_CurrentGrazePdk >= 1 && FMP_CurrentGrazePdk <= kMaxPaddocks) {
        TQXPaddock& pdk = *Paddocks[FMP_CurrentGrazePdk];
        pdk.SetSD(static_cast<Single>(Fan_no_tot / static_cast<Extended>(pdk.Params().area)));
    }

    const TFireParams& fire = FFireParams;
    if (fire.ImplementFire && m == fire.Fire_mn && d == fire.Fire_dy && FireYear(y)) {
        for (int p = 1; p <= kMaxPaddocks; ++p)
            if (FImplementPaddock[p]) Paddocks[p]->Burn(fire);
    }
    ForEachPaddock([&](int p) { Paddocks[p]->CalcMassBalance(); });
    // Without nutrients the soil's carbon does not decay, but a fire's ash still joins its inert
    // pool, year after year: the stop holds that soil to its mass as it holds a decaying one.
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (FImplementPaddock[p]) Paddocks[p]->Nutrient().CheckCarbonFitsSoil(p);
    RecordGrowth();
    CheckAnimalsWithinCeilings();
}

TGrowthStage TQXsim::GrowthStage(int core, int s) const {
    if (s > 1 && YoungAtFoot(core, s - 1)) return gsYoungAtFoot;
    return Animals[s]->Mature() ? gsGrown : gsGrowing;
}

void TQXsim::RecordGrowth() {
    const int core = Core();
    for (int s = 1; s <= kAnimalSystems; ++s) {
        TGrowthDays& g = FGrowthDays[s];
        if (!FImplementAnimalSysNo[core][s] || FNoAnimals[core][s] <= 0) {
            g.held = false;
            continue;
        }
        const TQXanimal& an = *Animals[s];
        const TGrowthStage stage = GrowthStage(core, s);
        // A birth, a purchase or a cohort moved in left the system another animal than the one
        // whose days are recorded: its days start again, as they do at a change of stage.
        if (!g.held || g.stage != stage || FBodyAfterHerd[s] != g.lastBody) g.days = 0;
        g.gain[static_cast<std::size_t>(g.days % kGainSpanDays)] = BodyOf(an) - FBodyAfterHerd[s];
        g.body[static_cast<std::size_t>(g.days % (kGainSpanDays + 1))] = BodyPartsOf(an);
        ++g.days;
        g.held = true;
        g.stage = stage;
        g.lastBody = BodyOf(an);
    }
}

void TQXsim::CheckAnimalsWithinCeilings() const {
    // The systems the day's results record: those with animals. A set's responses (its intake and
    // milk curves, its energy costs, its growth and its pregnancy) can take an animal past what any
    // of its kind can be, which only the run shows: the day that does so is none of a farm's.
    const int core = Core();
    const TAnimalCeilings& ceilings = AnimalCeilings(core);
    const auto stop = [&](int s, const std::string& past) {
        throw rtl::EModelError(SystemPastCeiling(s, ceilings, past));
    };
    for (int s = 1; s <= kAnimalSystems; ++s) {
        const int animals = FNoAnimals[core][s];
        if (!FImplementAnimalSysNo[core][s] || animals <= 0) continue;
        const TQXanimal& an = *Animals[s];
        std::string past = PastCeiling(an, ceilings, animals);
        if (past.empty()) past = PastDailyGain(BodyOf(an) - FBodyAfterHerd[s], ceilings);
        const TGrowthDays& g = FGrowthDays[s];
        if (past.empty() && g.days >= kGainSpanDays) {
            double sum = 0;
            for (const double gain : g.gain) sum += gain;
            past = PastSpanGain(sum / kGainSpanDays, g.stage, core);
        }
        if (past.empty()) past = PastConceptus(an);
        if (!past.empty()) stop(s, past);
        if (const std::string fat = PastFatShare(an); !fat.empty()) {
            // The oldest day kept, to compare today's body with.
            const int days = std::min(g.days, kGainSpanDays + 1) - 1;
            const TBodyParts& then =
                g.body[static_cast<std::size_t>((g.days - 1 - days) % (kGainSpanDays + 1))];
            throw rtl::EModelError(SystemPastFatShare(s, ceilings, fat, an, then, days));
        }
    }
    // Young at foot, in the system after their dams'.
    for (int s = 1; s < kAnimalSystems; ++s) {
        if (!YoungAtFoot(core, s) || !FImplementAnimalSysNo[core][s] || !FImplementAnimalSysNo[core][s + 1] ||
            FNoAnimals[core][s] <= 0 || FNoAnimals[core][s + 1] <= 0)
            continue;
        const std::string past = YoungPastDam(*Animals[s + 1], *Animals[s], s);
        if (!past.empty()) stop(s + 1, past);
    }
}

bool TQXsim::FireYear(int year) {
    const TFireParams& fire = FFireParams;
    // A fire interval below a year has no fire years.
    if (fire.FireFreq < 1) return false;
    if (fire.FireRandom) return RandomIntRange(1, fire.FireFreq) == fire.FireFreq;
    return (year - fire.Fire_yr_ref) % fire.FireFreq == 0;
}

void TQXsim::ApplyIrrigation(int p) {
    TQXPaddock& pdk = *Paddocks[p];
    TIrrigEnv env;
    env.PAWFrac = pdk.Water().Vars().PAWfrac;
    env.GLFwater = pdk.Vars().GLF_water[0];
    env.DaysSinceApp = DaysSinceApp_Irrig[p];
    bool irrigated = false;
    for (int i = 1; i <= kSchedules; ++i) {
        TIrrigation& sched = *Irrigation[i];
        if (!sched.Params().Implement) continue;
        sched.SetToday(FToday);
        sched.SetEnv(env);
        sched.SetRainDeficit(RainDeficit_Irrig[p]);
        if (irrigated || !sched.Apply()) continue;
        pdk.Water().ApplyIrrig(sched.Params().hour_start, sched.Params().hour_end, sched.App());
        DaysSinceApp_Irrig[p] = 0;
        RainDeficit_Irrig[p] = 0;
        irrigated = true;
    }
}

void TQXsim::ApplyFertiliser(int p, int testPatch) {
    TQXPaddock& pdk = *Paddocks[p];
    if (UreaDays[p] >= 1) {
        // A urea application goes on over the next three days; the schedules rest meanwhile.
        if (UreaDays[p] < kUreaIdleDay) {
            TCSArrayS amount{};
            amount[csNH4] = UreaApp[p] * kUreaSplit[UreaDays[p] - 1];
            pdk.Nutrient().ApplyFert(amount);
            ++UreaDays[p];
        } else {
            UreaDays[p] = 0;
        }
        return;
    }
    const TPaddockVars& v = pdk.Vars();
    TFertEnv env;
    const Single opt = v.fNu_shoot_live_opt[elN][0];
    env.LeafNuFrac[elN] = opt > 0 ? std::min(1.0f, v.fNu_shoot_live[elN][0] / opt) : 1.0f;
    env.SoilNuTest[elN] = pdk.Nutrient().Vars().Inorg_ppm_test[testPatch][elN];
    env.RotationReleaseCut = RotationReleaseCut[p];
    env.RotationReleaseGraze = RotationReleaseGraze[p];
    env.ReleaseDays = ReleaseDays[p];
    env.DaysSinceApp = DaysSinceApp_Fert[p];
    bool applied = false;
    for (int i = 1; i <= kSchedules; ++i) {
        TFertilizer& sched = *Fertilizer[i];
        if (!sched.Params().Implement) continue;
        sched.SetToday(FToday);
        sched.SetEnv(env);
        if (applied || !sched.Apply()) continue;
        const TCSArrayS& app = sched.App();
        if (app[csNH4] > 0 && app[csNO3] == 0) {
            UreaApp[p] = app[csNH4];
            UreaDays[p] = 1;
        } else {
            pdk.Nutrient().ApplyFert(app);
        }
        DaysSinceApp_Fert[p] = 0;
        applied = true;
    }
}

void TQXsim::ApplyInhibitor(int p) {
    Single factor = 1;
    for (int i = 1; i <= kSchedules; ++i) {
        TNitrifInhib& sched = *NitrifInhib[i];
        if (!sched.Params().Implement) continue;
        sched.SetToday(FToday);
        factor = std::min(factor, sched.GetNI_inhib());
    }
    Paddocks[p]->SetNI_inhib(factor);
}

}  // namespace model
