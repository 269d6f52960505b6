// Cutting and grazing: the single-paddock options, the multi-paddock rotation with its rules and
// rotation cutting, and the three links between an animal system and a paddock (what it is
// offered, what it eats, what it returns).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "model/routines.h"
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Compares whole days only, so a list date that carries a time of day still matches a day stored
// at midnight.
bool SameDay(TDateTime a, TDateTime b) {
    return rtl::Trunc(a) == rtl::Trunc(b);
}

// Bounds a stored list length to what its array can hold: -1 gives 0 and 500 with room for 100
// gives 100. The callers' loops then run from 1 to the result without leaving the array.
int ListCount(int count, int room) {
    return std::clamp(count, 0, room);
}

// The plant slots animals graze: the crop slots on a crop paddock, the pasture slots otherwise.
void GrazedSlots(const TQXPaddock& pdk, int& first, int& last) {
    first = pdk.CropPdk() ? kCropSlotFirst : kPastureSlotFirst;
    last = pdk.CropPdk() ? kCropSlotLast : kPastureSlotLast;
}

// A self-replacing herd's dams; their young of the year are the next system.
constexpr int kSelfReplacingDams = 13;

// Divides in Extended and rounds to Single once, at the end: 50 animals on 4 ha give 12.5. The
// paddock's area must be above zero.
Single PerHa(std::int64_t animals, const TQXPaddock& pdk) {
    return static_cast<Single>(static_cast<Extended>(animals) / static_cast<Extended>(pdk.Params().area));
}

}  // namespace

// Two thresholds keep the stock from flickering on and off. With ReStock 0.2 and DeStock 0.1, a
// mass of 0.15 leaves grazing animals on and absent ones off. Without IncludeDeStock, animals once
// on stay on whatever the mass.
bool SetStockingOn(bool wasOn, Single mass, const TSP_GrazeParams_SS& ss) {
    if (wasOn) return !(ss.IncludeDeStock && mass < ss.dwt_DeStock);
    return mass >= ss.dwt_ReStock;
}

// The result is per square metre. Callers that need it per hectare, such as the variable stocking
// rule, multiply by 10000, while thresholds compared with it directly must be per square metre
// too.
Single TQXsim::PdkMass(int p) const {
    return Paddocks[p]->Vars().Wtot[elC][0];
}

// ---- Links between animals and a paddock ----

void TQXsim::SetAnimalPastureInputs(TQXanimal& animal, TQXPaddock& pdk) {
    TAnimalPastureInputs in;
    const bool nutrients = FZTOptions.IncludeNutrient;
    const TPaddockVars& v = pdk.Vars();
    int first = 0, last = 0;
    GrazedSlots(pdk, first, last);
    // Counts active plants only, so the animal's species entries are packed from 1 to n while ps
    // keeps the paddock's slot. With active slots 2 and 4 of the range, slot 4 becomes species 2.
    // GrazePaddock repeats this count to map intakes back, so change both walks together.
    int n = 0;
    for (int ps = first; ps <= last && n < kAnimalPastureSpecies; ++ps) {
        if (!pdk.ActivePlant(ps)) continue;
        ++n;
        const TQXPlant& plant = pdk.Plant(ps);
        in.pref_sp[n] = plant.Params().GrazePref;
        in.pref_sp_live[n] = plant.Params().GrazePref_live;
        in.pref_sp_leaf[n] = plant.Params().GrazePref_leaf;
        in.fF_leaf_live[n] = v.fF_leaf_live[ps];
        in.fF_leaf_dead[n] = v.fF_leaf_dead[ps];
        in.fF_sheath_live[n] = v.fF_sheath_live[ps];
        in.fF_sheath_dead[n] = v.fF_sheath_dead[ps];
        in.fP_leaf_live[n] = v.fP_leaf_live[ps];
        in.fP_leaf_dead[n] = v.fP_leaf_dead[ps];
        in.fP_sheath_live[n] = v.fP_sheath_live[ps];
        in.fP_sheath_dead[n] = v.fP_sheath_dead[ps];
        in.fS_leaf_live[n] = v.fS_leaf_live[ps];
        in.fS_leaf_dead[n] = v.fS_leaf_dead[ps];
        in.fS_sheath_live[n] = v.fS_sheath_live[ps];
        in.fS_sheath_dead[n] = v.fS_sheath_dead[ps];
        in.digF_pas_live[n] = plant.Vars().digF_live;
        in.digF_pas_dead[n] = plant.Params().digF_dead;
        const TPlantVars& pv = plant.Vars();
        for (int e : {elC, elN}) {
            // Without the nutrient option the nitrogen weights are left as the fresh inputs hold
            // them.
            if (e == elN && !nutrients) continue;
            // Plants hold weights per square metre and animals read them per hectare: 0.02 becomes
            // 200.
            in.Wpasture_live_leaf[e][n] = pv.Wleaf_live[e] * 10000;
            in.Wpasture_live_sheath[e][n] = pv.Wsheath_live[e] * 10000;
            in.Wpasture_dead_leaf[e][n] = pv.Wleaf_dead[e] * 10000;
            in.Wpasture_dead_sheath[e][n] = pv.Wsheath_dead[e] * 10000;
        }
    }
    // Taken from the paddock's own total, not summed over the species entries above.
    in.Wpasture_tot = v.Wtot[elC][0] * 10000;
    in.NoSp = n;
    animal.SetPastureInputs(in);
}

// The animal's per-hectare intakes are those of its own number on this paddock; they leave the
// plants as they are and are what the paddock records as eaten.
void TQXsim::GrazePaddock(TQXPaddock& pdk, const TQXanimal& animal) {
    const bool nutrients = FZTOptions.IncludeNutrient;
    const TAnimalIntake& it = animal.Intake();
    TPlantGrazeArray graze{};
    int first = 0, last = 0;
    GrazedSlots(pdk, first, last);
    // The same walk as in SetAnimalPastureInputs, so species n is the plant it was then. This
    // holds only if no plant becomes active or inactive between the two calls on a day.
    int n = 0;
    for (int ps = first; ps <= last && n < kAnimalPastureSpecies; ++ps) {
        if (!pdk.ActivePlant(ps)) continue;
        ++n;
        for (int e : {elC, elN}) {
            if (e == elN && !nutrients) continue;
            // Back from per hectare to the plants' square metre: 200 eaten per hectare takes 0.02
            // off each square metre.
            graze[ps].Intake_live_leaf[e] = it.Intake_live_leaf_ha[e][n] * 0.0001f;
            graze[ps].Intake_live_sheath[e] = it.Intake_live_sheath_ha[e][n] * 0.0001f;
            graze[ps].Intake_dead_leaf[e] = it.Intake_dead_leaf_ha[e][n] * 0.0001f;
            graze[ps].Intake_dead_sheath[e] = it.Intake_dead_sheath_ha[e][n] * 0.0001f;
        }
    }
    pdk.Graze(graze);
    // Intakes are added up because several systems can graze one paddock on the same day.
    // RunOneDay sets the sums to zero each morning when animals are simulated, and without that
    // they would run on from day to day.
    pdk.SetAnIntake_pas(pdk.AnIntake_pas() + it.Intake_pas_ha[elC]);
    pdk.SetAnIntake_frg(pdk.AnIntake_frg() + it.Intake_frg_ha[elC]);
    pdk.SetAnIntake_conc(pdk.AnIntake_conc() + it.Intake_conc_ha[elC]);
    pdk.SetAnIntake_MR(pdk.AnIntake_MR() + it.Intake_MR_ha[elC]);
}

// Takes the density as an argument because the receiving paddock need not be the one grazed:
// animals kept off pasture return to the holding paddock, whose area differs. The animal's own
// SD() is only tested for being above zero; otherwise the paddock is handed blank inputs.
void TQXsim::ReturnExcreta(TQXPaddock& pdk, const TQXanimal& animal, Single an_ha) {
    TNuAnimalInputs in;
    if (animal.SD() > 0 && an_ha > 0) {
        const TAnimalOutputs& out = animal.Outputs();
        // Only dung and urine are cut by the removed share: with FNuRemoved at 0.25, three
        // quarters reach the paddock. The respired gases below are passed on whole.
        const Single kept = 1 - FNuRemoved;
        in.an_ha = an_ha;
        for (int e = elC; e <= elK; ++e) {
            in.anDung_in[e] = kept * out.Nu_dung[e];
            in.anUrine_in[e] = kept * out.Nu_urine[e];
        }
        in.anUrine_area = animal.Params().Urine_area;
        in.anUrine_events = static_cast<Single>(animal.Params().Urine_events);
        in.anResp_C = out.Resp_C;
        in.anResp_CO2 = out.Resp_CO2;
        in.anResp_CH4 = out.Resp_CH4;
    }
    if (FZTOptions.IncludeNutrient) pdk.SetAnimalInputs(in);
}

// ---- Young at foot and their dams' milk ----

int TQXsim::DamsOfYoung(int core, int s) const {
    // Returns the system number of the dams, or 0 for a system that is not young. Under option 2
    // the systems pair up, each odd one with the even one after it: 4 gives 3, and 3 gives 0.
    // Under option 4 only system 14 has dams, in 13.
    switch (FManOption_stock[core]) {
        case 2: return s >= 2 && s % 2 == 0 ? s - 1 : 0;
        case 4: return s == kSelfReplacingDams + 1 ? kSelfReplacingDams : 0;
        default: return 0;
    }
}

// Shares out the dams' current Milk, so the dams' day has to run before their young's. Option 2
// divides one dam's milk by her NoKids: 30 L over 2 kids is 15 L each. No kids, or no young, gives
// 0 and avoids a division by zero.
Single TQXsim::MilkPerYoung(int core, int dams, int young) const {
    const Single milk = Animals[dams]->Vars().Milk;
    if (FManOption_stock[core] == 2) {
        const int kids = FDamParams[core][dams].NoKids;
        return kids >= 1 ? milk / static_cast<Single>(kids) : 0.0f;
    }
    // A self-replacing herd's young are the dams' number times a litter that need not be whole,
    // rounded down: the dams' milk is shared over the young there are, so that none is kept for a
    // part of a young.
    const int n = FNoAnimals[core][young];
    // Ten dams giving 3 L each with 12 young hand over 30 / 12 = 2.5 L. Dividing by a litter of
    // 1.25 instead would give 2.4 L and leave 1.2 L undrunk.
    return n > 0 ? static_cast<Single>(static_cast<Extended>(FNoAnimals[core][dams]) * milk / n) : 0.0f;
}

// Runs one system's day and passes milk both ways between dams and young. Callers go through the
// systems in ascending order, after InitDay, so the dams have already run when their young drink.
// The young's need goes back as the dams' Milk_mx after the dams' own day is over, so it can bear
// only on a later one.
void TQXsim::RunAnimalDay(int core, int s) {
    TQXanimal& an = *Animals[s];
    const int dams = DamsOfYoung(core, s);
    const bool atFoot = dams > 0 && YoungAtFoot(core, dams);
    FMilkHanded[s] = 0;
    if (atFoot) {
        // The young get a fresh intake holding nothing but the milk, which must be in place before
        // their RunOneDay.
        TAnimalIntake milk;
        milk.Intake_milk = MilkPerYoung(core, dams, s);
        an.SetIntake(milk);
        // Remembered apart from the animal's own intake, so that CheckMilkReachedYoung can tell
        // milk left over from milk lost.
        FMilkHanded[s] = milk.Intake_milk;
    }
    an.RunOneDay();
    if (dams == 0) return;
    // The dams' most milk is what their young needed of it.
    Single most = 0;
    if (atFoot && FManOption_stock[core] == 2) {
        most = static_cast<Single>(FDamParams[core][dams].NoKids) * an.Intake().Intake_milk_req;
    } else if (atFoot && FNoAnimals[core][dams] > 0) {
        // The young's whole need spread over the dams: 12 young needing 2 L each from 10 dams ask
        // 2.4 L of each dam.
        most = static_cast<Single>(static_cast<Extended>(FNoAnimals[core][s]) * an.Intake().Intake_milk_req /
                                   FNoAnimals[core][dams]);
    }
    // Also written when no young are at foot, which sets the dams' Milk_mx to 0.
    Animals[dams]->Vars().Milk_mx = most;
}

// Stops the run when the milk given and the milk that reached the young differ. It belongs after
// the loop that runs all systems. Under option 2 it also ties the herd numbers together: 10 dams
// with 2 kids each need 20 young, since 19 would account for only 9.5 dams' milk.
void TQXsim::CheckMilkReachedYoung() const {
    const int core = Core();
    for (int s = 2; s <= kAnimalSystems; ++s) {
        const int d = DamsOfYoung(core, s);
        if (d == 0 || !YoungAtFoot(core, d)) continue;
        const int dams = FNoAnimals[core][d], young = FNoAnimals[core][s];
        // Young that the farm does not run drink nothing, and dams that it does not run give none.
        if (!FImplementAnimalSysNo[core][s] || young <= 0 || !FImplementAnimalSysNo[core][d] || dams <= 0)
            continue;
        const TAnimalIntake& in = Animals[s]->Intake();
        const Extended gave = static_cast<Extended>(dams) * Animals[d]->Vars().Milk;
        // The young drink what they are handed up to their need: young whose need it met leave the
        // rest, which reached them all the same (their dams' most milk follows their need). Other
        // young hold what they were handed in their own intake, unless something lost it.
        const bool full = in.Intake_milk >= in.Intake_milk_req;
        const Extended reached = static_cast<Extended>(young) * (full ? FMilkHanded[s] : in.Intake_milk);
        // The tolerance is relative, about 0.0000005 of the larger amount, to allow for rounding
        // to Single: some 0.0005 L in 1000 L. Two zeros pass, while a NaN fails the comparison and
        // is stopped.
        if (std::abs(gave - reached) <= 4 * std::numeric_limits<Single>::epsilon() * std::max(gave, reached))
            continue;
        char text[240];
        std::snprintf(
            text, sizeof text,
            "young at foot took %.6g L of milk a day, of the %.6g L their dams in animal system %d gave",
            static_cast<double>(reached), static_cast<double>(gave), d);
        throw rtl::EModelError("Animal system " + std::to_string(s) + " (" + AnimalCeilings(core).kind +
                               "): " + text);
    }
}

// ---- Option 0: cutting only ----

void TQXsim::RunOneDay_Cut() {
    // The paddock's day comes first, so a cut takes the mass that stands after today's growth.
    TQXPaddock& pdk = *Paddocks[FSingle_pdk];
    pdk.RunOneDay();
    const TSP_CutParams& cut = FSP_CutParams;
    bool cutDay = false;
    Single residual = 0;
    // Option 0 cuts on the last day of each month and option 1 on the listed dates. Any other
    // value never cuts.
    if (cut.SP_CutOption == 0) {
        cutDay = FSimLastDayOfMonth;
        residual = cut.SP_CutParams_simple.Residual;
    } else if (cut.SP_CutOption == 1) {
        const TSP_CutParams_date& dated = cut.SP_CutParams_date;
        const int count = ListCount(dated.CutDateCount, kSimDateListSize);
        for (int k = 1; k <= count && !cutDay; ++k) cutDay = SameDay(dated.CutDate[k], FToday);
        residual = dated.Residual;
    }
    if (!cutDay) return;
    // Read and cleared by the next day's RunOneDay, where the fertiliser schedules see it and
    // ReleaseDays starts again.
    RotationReleaseCut[FSingle_pdk] = true;
    pdk.Cut(cut.SP_Return2Litter, residual);
}

// ---- Option 1: grazing on the single paddock ----

void TQXsim::RunOneDay_SPgraze() {
    // A grazing rule first decides who is on the paddock and at what density, then the animals'
    // day runs, and the paddock's own day comes last so that it includes today's bite, excreta and
    // trampling.
    const int p = FSingle_pdk;
    TQXPaddock& pdk = *Paddocks[p];
    const int core = Core();
    const Extended area = pdk.Params().area;
    const Single mass = PdkMass(p);
    // A reference, so a rule that assigns N changes the farm's number of animals in system 1 for
    // the following days as well.
    int& N = FNoAnimals[core][1];
    auto grazing = [&](int s) { return FImplementAnimalSysNo[core][s] && FNoAnimals[core][s] > 0; };

    for (int s = 1; s <= kAnimalSystems; ++s)
        if (grazing(s)) SetAnimalPastureInputs(*Animals[s], pdk);

    TQXanimal& first = *Animals[1];
    const TSP_GrazeParams& g = FSP_GrazeParams;
    // Starts as yesterday's state. The rules below need it to tell a move on or off from a day
    // that changes nothing.
    bool on = AnimalsOnPdk[p];
    // The rules other than set stocking move the animals of system 1 only.
    auto onlyFirst = [&](bool isOn) {
        first.SetSD(isOn ? PerHa(N, pdk) : 0.0f);
        first.SetOnPdk(isOn);
        for (int s = 2; s <= kAnimalSystems; ++s) Animals[s]->SetSD(0);
    };
    switch (g.SP_GrazeOption) {
        case 0: {
            const TSP_GrazeParams_SS& ss = g.SP_GrazeParams_SS;
            // Counts the days the paddock stands empty and below the restocking mass, judged on
            // yesterday's state. The count therefore survives the day the animals return and is
            // cleared the day after.
            if (on)
                Days_DeStock[p] = 0;
            else if (mass < ss.dwt_ReStock)
                ++Days_DeStock[p];
            on = SetStockingOn(on, mass, ss);
            AnimalsOnPdk[p] = on;
            for (int s = 1; s <= kAnimalSystems; ++s) {
                if (!FImplementAnimalSysNo[core][s]) continue;
                Animals[s]->SetSD(on ? PerHa(FNoAnimals[core][s], pdk) : 0.0f);
                Animals[s]->SetOnPdk(on);
            }
            break;
        }
        case 1: {
            const TSP_GrazeParams_VSS& vss = g.SP_GrazeParams_VSS;
            for (int s = 1; s <= kAnimalSystems; ++s)
                if (FImplementAnimalSysNo[core][s]) Animals[s]->SetOnPdk(true);
            // An interval below one day or month has no decision days.
            const bool decision =
                vss.vss_interval >= 1 &&
                (vss.vss_interval_days ? FSimDay % vss.vss_interval == 0
                                       : FSimMonth % vss.vss_interval == 0 && FSimLastDayOfMonth);
            // Until the first decision the animals are all on the paddock.
            if (FSimDay <= 1) first.SetSD(PerHa(N, pdk));
            if (decision) {
                const Extended energy = (static_cast<Extended>(mass) - vss.Residual_vss) * 10000 *
                                        35.555555555555556L * pdk.Vars().Dig_tot[0];
                // With nothing above the residual the density drops to zero, but N and Fan_no_tot
                // keep their last values until a later decision.
                if (energy <= 0) {
                    first.SetSD(0);
                } else {
                    // An interval in months is counted as 30 days each.
                    const Extended days = vss.vss_interval_days ? vss.vss_interval : vss.vss_interval * 30.0L;
                    const Extended need = first.MEintakeMature_req();
                    // The density that would use up the available energy just by the end of the
                    // interval: 60000 per hectare at a need of 100 a day over 30 days carries 20
                    // animals per hectare.
                    Extended sd = need > 0 ? energy / need / days : 0.0L;
                    if (vss.Implement_vss_SD_mx) sd = std::min(sd, static_cast<Extended>(vss.vss_SD_mx));
                    // Only whole animals are kept: 20.7 per hectare on 3 ha is 62.1, so N is 62.
                    // The clamp keeps the product inside the range of int before the conversion.
                    N = static_cast<int>(rtl::Trunc(
                        std::clamp(static_cast<Extended>(static_cast<Single>(sd)) * area, 0.0L, 1e9L)));
                    // Worked out again from the whole number, so that density and herd agree: 62
                    // on 3 ha is 20.67, not 20.7.
                    first.SetSD(PerHa(N, pdk));
                    Fan_no_tot = N;
                }
            }
            for (int s = 2; s <= kAnimalSystems; ++s) Animals[s]->SetSD(0);
            break;
        }
        case 2: {
            const TSP_GrazeParams_RG_wt& rg = g.SP_GrazeParams_RG_wt;
            first.SetWPasResidual(rg.Wpas_residual * 10000);
            // Animals leave a tenth above the destocking mass: with dwt_DeStock at 0.1 they go
            // once the mass is under 0.11. If dwt_ReStock lay below that margin, they could come
            // and go on alternate days.
            if (on && mass < 1.1L * rg.dwt_DeStock) {
                on = false;
                RotationReleaseGraze[p] = true;
            } else if (!on && mass >= rg.dwt_ReStock) {
                on = true;
            }
            AnimalsOnPdk[p] = on;
            onlyFirst(on);
            break;
        }
        case 3: {
            const TSP_GrazeParams_RG_time& rg = g.SP_GrazeParams_RG_time;
            first.SetWPasResidual(rg.Wpas_residual * 10000);
            // A visit lasts one day, so animals found on the paddock leave before the interval is
            // looked at. An interval of 10 days puts them on at day 10, off at 11 and on again at
            // 20; an interval of 1 grazes every other day.
            if (on) {
                on = false;
                RotationReleaseGraze[p] = true;
            } else if (rg.Interval >= 1) {
                on = rg.Interval_days ? FSimDay % rg.Interval == 0
                                      : FSimMonth % rg.Interval == 0 && FSimLastDayOfMonth;
            }
            AnimalsOnPdk[p] = on;
            onlyFirst(on);
            break;
        }
        case 4: {
            const TSP_GrazeParams_RG_wt_days& rg = g.SP_GrazeParams_RG_wt_days;
            N = rg.NoAnimals;
            first.SetWPasResidual(rg.Wresidual * 10000);
            // The mass is tested only when no stay is under way, so a stay once begun runs its
            // full length even if the mass falls below Wpas_graze.
            if (SP_RG_DaysOnPdk == 0) on = mass > rg.Wpas_graze;
            if (on) {
                ++SP_RG_DaysOnPdk;
                // With days_on_pdk at 3 the count reaches 1, 2 and 3 on grazed days. On the fourth
                // it becomes 4, the animals go off and the count returns to 0.
                if (SP_RG_DaysOnPdk > rg.days_on_pdk) {
                    on = false;
                    SP_RG_DaysOnPdk = 0;
                }
            }
            AnimalsOnPdk[p] = on;
            onlyFirst(on);
            break;
        }
        case 5: {
            const TSP_GrazeParams_RG_wt_date& rg = g.SP_GrazeParams_RG_wt_date;
            first.SetWPasResidual(rg.Wpas_residual * 10000);
            const bool wasOn = on;
            on = false;
            // Cleared each day, so that a day without a listed date leaves no animals in the
            // farm's total.
            Fan_no_tot = 0;
            // Only dates with an animal number can put animals on the paddock.
            const int count = ListCount(rg.GrazeDateCount, kDatedListSize);
            for (int k = 1; k <= count; ++k) {
                if (SameDay(rg.GrazeDate[k], FToday)) {
                    on = true;
                    N = rg.GrazeDateAnNo[k];
                    Fan_no_tot = N;
                    break;
                }
            }
            // True only on the first day off after a grazed one. Listed dates on consecutive days
            // keep the animals on without a release between them.
            if (!on) RotationReleaseGraze[p] = wasOn;
            AnimalsOnPdk[p] = on;
            onlyFirst(on);
            break;
        }
        default:
            for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetSD(0);
            break;
    }

    // Everything on the paddock today, per hectare, for the density-dependent part of intake.
    Single onPaddock = 0;
    // Summed before any system runs, because each one needs the joint density and not just that of
    // the systems before it.
    for (int s = 1; s <= kAnimalSystems; ++s)
        if (grazing(s) && Animals[s]->SD() > 0) onPaddock += Animals[s]->SD();

    // Systems skipped below never reach RunAnimalDay, so their entries would otherwise still hold
    // an earlier day's milk.
    FMilkHanded.fill(0);
    Single trample = 0;
    for (int s = 1; s <= kAnimalSystems; ++s) {
        if (!grazing(s)) continue;
        TQXanimal& an = *Animals[s];
        // A system that is off the paddock gets its own zero density, not that of the animals
        // grazing there.
        an.SetSD_tot(an.SD() > 0 ? onPaddock : an.SD());
        // Has to come before RunAnimalDay: InitDay clears the intake and would wipe out milk
        // already handed over.
        an.InitDay();
        RunAnimalDay(core, s);
        if (an.SD() > 0) {
            GrazePaddock(pdk, an);
            ReturnExcreta(pdk, an, an.SD());
            // The curve of the first system that tramples, at the density of every animal on the
            // paddock: two mobs trample as one of their joint size.
            if (trample <= 0 && an.fn_trample() > 0) trample = an.fn_trample(onPaddock);
        }
    }
    CheckMilkReachedYoung();
    pdk.Set_fn_trample(trample);
    pdk.RunOneDay();
}

// ---- Option 2: rotation ----

void TQXsim::SortPdkOrder() {
    // Ranks the paddocks in use from heaviest to lightest, with those set aside for cutting at the
    // end. The mass of a paddock set aside is negated: masses 0.3, 0.2 and a set-aside 0.4 sort as
    // 0.3, 0.2, -0.4.
    struct Entry {
        int pdk;
        Single key;
    };
    std::vector<Entry> entries;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p]) continue;
        const Single mass = PdkMass(p);
        entries.push_back({p, AllocateToCut[p] ? -mass : mass});
    }
    // A stable sort, so paddocks of equal mass stay in number order and the choice is repeatable.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key > b.key; });
    // Places beyond the paddocks in use stay 0, which the rotation rules read as no paddock.
    pdk_order.fill(0);
    for (size_t i = 0; i < entries.size(); ++i) pdk_order[static_cast<int>(i) + 1] = entries[i].pdk;
}

bool TQXsim::CropOnPdk(int p) const {
    return crop_growing[p][1] || crop_growing[p][2] || crop_grazing[p][1] || crop_grazing[p][2];
}

void TQXsim::MPgraze_FixedTime() {
    const TMP_GrazeParams_FixedTime& ft = FMP_GrazeParams.MP_GrazeParams_FixedTime;
    // A reset or a change of phase forces a new choice even when the stay is not over.
    if (ft.DaysOnPdk >= FMP_DaysOnPdk && !reset_MPgraze && !change_MP_phase) {
        ++FMP_DaysOnPdk;
        return;
    }
    reset_MPgraze = false;
    const int P = FCropGrazePdk;
    const bool cropPdkValid = P >= 1 && P <= kMaxPaddocks;
    auto cropGrowing = [&](int p) { return crop_growing[p][1] || crop_growing[p][2]; };
    int cur = FMP_CurrentGrazePdk;
    if (ft.Sequence) {
        // One round of the farm at most: with no paddock to go to, the mob stays.
        int next = cur;
        for (int tries = 0; tries < kMaxPaddocks; ++tries) {
            // Steps through the numbers 1 to kMaxPaddocks and wraps from the last to 1. The last
            // try comes back to the current paddock itself.
            next = next % kMaxPaddocks + 1;
            if (FImplementPaddock[next] && !cropGrowing(next)) {
                cur = next;
                break;
            }
        }
    } else {
        int next = pdk_order[1];
        if (cropPdkValid && next == P && cropGrowing(P)) next = pdk_order[2];
        if (next >= 1) cur = next;
    }
    FMP_CurrentGrazePdk = cur;
    FMP_DaysOnPdk = 1;
}

// Call it after FMP_CurrentGrazePdk has been set, with the paddock the mob was on before. It does
// nothing when the mob stayed, so the release flag and the leaf stage restart belong to real moves
// only.
void TQXsim::RotationMoveOff(int prev) {
    if (FMP_CurrentGrazePdk == prev || prev < 1 || prev > kMaxPaddocks) return;
    RotationReleaseGraze[prev] = true;
    Paddocks[prev]->ReSetLeafStage();
}

void TQXsim::MPgraze_Wt() {
    const TMP_GrazeParams_Wt& w = FMP_GrazeParams.MP_GrazeParams_Wt;
    const int cur = FMP_CurrentGrazePdk;
    // The mob is left in place on the first day and while its paddock holds at least Wpas_moveon,
    // unless a reset or a phase change asks for a new choice.
    if ((FSimDay <= 1 || PdkMass(cur) >= w.Wpas_moveon) && !reset_MPgraze && !change_MP_phase) return;
    reset_MPgraze = false;
    const int best = pdk_order[1];
    // Only the heaviest paddock needs testing: if it is below Wpas_graze, so are the others open
    // to grazing.
    if (best >= 1 && PdkMass(best) >= w.Wpas_graze)
        FMP_CurrentGrazePdk = best;
    else
        FMP_CurrentGrazePdk = w.ChaseFeed && best >= 1 && PdkMass(cur) > w.Wpas_crit ? best : FMP_HoldingPdk;
    RotationMoveOff(cur);
}

void TQXsim::MPgraze_LeafStage() {
    const TMP_GrazeParams_LeafStage& w = FMP_GrazeParams.MP_GrazeParams_LeafStage;
    const int cur = FMP_CurrentGrazePdk;
    if ((FSimDay <= 1 || PdkMass(cur) >= w.Wpas_moveon) && !reset_MPgraze && !change_MP_phase) return;
    reset_MPgraze = false;
    const int best = pdk_order[1];
    // Either enough leaves or enough mass makes the paddock ready. The candidate is still the
    // heaviest one, so a lighter paddock at a later leaf stage is not considered.
    const bool ready =
        best >= 1 && (Paddocks[best]->Vars().LeafStage[0] >= w.LeafStage || PdkMass(best) >= w.Wpas_graze);
    if (ready)
        FMP_CurrentGrazePdk = best;
    else
        FMP_CurrentGrazePdk = w.ChaseFeed && best >= 1 && PdkMass(best) > w.Wpas_crit ? best : FMP_HoldingPdk;
    RotationMoveOff(cur);
}

// Picks the paddock, then runs the mob, then the paddocks, then the cutting. The order matters:
// the rules need today's ranking, the paddocks' day must include what was eaten and returned, and
// cutting judges the mass left after it.
void TQXsim::RunOneDay_MPgraze() {
    SortPdkOrder();
    CropGrazingDay();
    const int core = Core();
    const int P = FCropGrazePdk;
    const bool cropPdkValid = P >= 1 && P <= kMaxPaddocks;

    int grazedCrop = 0;
    if (cropPdkValid) grazedCrop = crop_grazing[P][1] ? 1 : crop_grazing[P][2] ? 2 : 0;
    if (grazedCrop != 0) {
        // A crop being grazed overrides the rotation: the mob goes there and no rule is run that
        // day.
        FMP_CurrentGrazePdk = P;
        const bool grain = Paddocks[P]->Plant(kCropSlotFirst + grazedCrop).CropKind() == 0;
        const Single residual = grain ? 10000 * FCropGrazeParams[grazedCrop].Wcrop_res : 0.0f;
        for (int s = 1; s <= kAnimalSystems; ++s)
            if (FImplementAnimalSysNo[core][s]) Animals[s]->SetWPasResidual(residual);
    } else {
        if (cropPdkValid && (crop_growing[P][1] || crop_growing[P][2])) {
            // Moves the paddock with the growing crop to the very end and closes the gap. With P
            // ranked second, 3, P, 5, 0 becomes 3, 5, 0, P, so the first place is 0 when no other
            // paddock is open.
            for (int i = 1; i <= kMaxPaddocks; ++i) {
                if (pdk_order[i] != P) continue;
                for (int k = i; k < kMaxPaddocks; ++k) pdk_order[k] = pdk_order[k + 1];
                pdk_order[kMaxPaddocks] = P;
                break;
            }
        }
        const int rule = FMP_GrazeParams.MP_GrazeOption;
        if (rule == 0)
            MPgraze_FixedTime();
        else if (rule == 3)
            MPgraze_Wt();
        else if (rule == 4)
            MPgraze_LeafStage();
        // Minus one marks a rule without a residual, which leaves the animals' setting alone. Zero
        // is a real residual and is passed on.
        Single residual = -1;
        if (rule == 3) residual = FMP_GrazeParams.MP_GrazeParams_Wt.Wpas_residual;
        if (rule == 4) residual = FMP_GrazeParams.MP_GrazeParams_LeafStage.Wpas_residual;
        if (residual >= 0)
            for (int s = 1; s <= kAnimalSystems; ++s)
                if (FImplementAnimalSysNo[core][s]) Animals[s]->SetWPasResidual(10000 * residual);
    }
    // Cleared only after the rules have read it, and also on days when a grazed crop kept them
    // from running.
    change_MP_phase = false;

    // Filled in ascending order, which puts dams ahead of their young for RunAnimalDay below.
    std::vector<int> mob;
    for (int s = 1; s <= kAnimalSystems; ++s)
        if (FImplementAnimalSysNo[core][s] && FNoAnimals[core][s] > 0) mob.push_back(s);
    const int firstOfMob = mob.empty() ? kAnimalSystems + 1 : mob.front();
    for (int s = 1; s < firstOfMob; ++s) Animals[s]->SetSD(0);

    const int cur = FMP_CurrentGrazePdk;
    TQXPaddock& grazed = *Paddocks[cur];
    TQXPaddock& holding = *Paddocks[FMP_HoldingPdk];
    for (int s : mob) {
        TQXanimal& an = *Animals[s];
        SetAnimalPastureInputs(an, grazed);
        an.InitDay();
        // Animals whose feed order has no pasture in it spend the day off the grazed paddock, as
        // do dry dairy cows when the rotation leaves them out.
        const TFeedOrderArrayI& order = an.FeedMan_an().FeedOrder;
        bool onPasture = std::find(order.begin(), order.end(), static_cast<int>(fsPasture)) != order.end();
        if (onPasture && core == atDairy && FMP_GrazeParams.Remove_Dry_MP_rotation && !an.Lact())
            onPasture = false;
        an.SetOnPdk(onPasture);
    }
    for (int s : mob) {
        // Set for animals kept off pasture too: ReturnExcreta returns nothing for an animal whose
        // SD() is zero, even to the holding paddock.
        Animals[s]->SetSD(PerHa(FNoAnimals[core][s], grazed));
        Animals[s]->SetSD_tot(PerHa(Fan_no_tot, grazed));
    }
    // The mob's young at foot suckle wherever it grazes, as on a single paddock: a rotation's lambs
    // beside ewes in milk would otherwise starve on the pasture they barely eat. Their milk is
    // handed to them here, after the InitDay above, which clears it.
    FMilkHanded.fill(0);
    for (int s : mob) {
        TQXanimal& an = *Animals[s];
        RunAnimalDay(core, s);
        if (an.OnPdk()) {
            GrazePaddock(grazed, an);
            ReturnExcreta(grazed, an, PerHa(FNoAnimals[core][s], grazed));
        } else {
            // The density is taken over the holding paddock's own area: 100 animals are 50 per
            // hectare on a grazed 2 ha but 200 on a holding paddock of 0.5 ha.
            ReturnExcreta(holding, an, PerHa(FNoAnimals[core][s], holding));
        }
    }
    CheckMilkReachedYoung();

    ForEachPaddock([&](int p) { Paddocks[p]->RunOneDay(); });
    // Written every day, blank when nothing was harvested, so that a yield shows on its harvest
    // day only.
    if (cropPdkValid)
        Paddocks[P]->SetCropYield(FCropHarvestedToday ? FCropYieldToday : TPlantCropYieldVars{});

    RotationCutting();
}

// Sets paddocks aside for cutting by mass, cuts those that are due, then makes the dated cuts. The
// set-aside marks feed the next day's SortPdkOrder, which ranks such paddocks behind those left
// for grazing.
void TQXsim::RotationCutting() {
    const TMP_CutParams& c = FMP_CutParams;
    const bool allowed =
        c.Implement && (!c.ApplydtRange || InDateWindow(c.dy_start, c.mn_start, c.dy_end, c.mn_end, FToday));
    const int core = Core();
    bool mob = false;
    for (int s = 1; s <= kAnimalSystems; ++s)
        if (FImplementAnimalSysNo[core][s] && FNoAnimals[core][s] > 0) mob = true;
    // Every cut ends the paddock's time set aside and marks a release, which the next day's
    // RunOneDay reads and clears.
    auto cutNow = [&](int p, bool toLitter, Single residual) {
        Paddocks[p]->Cut(toLitter, residual);
        AllocateToCut[p] = false;
        RotationReleaseCut[p] = true;
        CutAllocateDays[p] = 0;
    };
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p] || !c.ImplementCut_pdk[p] || CropOnPdk(p)) continue;
        // Outside the cutting window the set-aside marks are dropped, which returns these paddocks
        // to the grazing ranking.
        if (!allowed) {
            AllocateToCut[p] = false;
            CutAllocateDays[p] = 0;
            continue;
        }
        // The paddock under the mob is neither set aside nor cut here. With no animals on the
        // farm, the current paddock is treated like the others.
        if (p == FMP_CurrentGrazePdk && mob) continue;
        const Single mass = PdkMass(p);
        AllocateToCut[p] = mass >= c.Wallocate2cut;
        // A paddock set aside is cut once heavy enough or after waiting long enough. RunOneDay
        // adds to the wait each morning, so with days2cut at 5 a paddock first set aside on day 1
        // reaches 5 and is cut on day 6.
        if (AllocateToCut[p] && (mass >= c.Wcut || CutAllocateDays[p] >= c.days2cut))
            cutNow(p, c.Return2Litter, c.Residual);
    }
    // Dated cuts stand apart from the rules above: neither the window, the per-paddock switch nor
    // the mob's presence holds them back, only a crop on the paddock.
    const TMP_CutParams_date& dated = FMP_CutParams_date;
    const int count = ListCount(dated.CutDateCount, kSimDateListSize);
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p] || CropOnPdk(p)) continue;
        for (int k = 1; k <= count; ++k)
            if (dated.PdkNo_cut[k] == p && SameDay(dated.CutDate[k], FToday))
                cutNow(p, dated.Return2Litter, dated.Residual);
    }
}

}  // namespace model
