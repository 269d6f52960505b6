// The herd of the core category: its calendar, bought and sold trading stock, pregnancy, births,
// weaning, replacement cohorts, the month's feed management and the animal total.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/routines.h"
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Days of the year are planned in a common year.
constexpr int kPlanYear = 1902;
// A purchase that cannot grow its stock to the purchase weight within this many days is refused.
constexpr int kMaxPurchaseGrowthDays = 20000;

// Encodes in the common year kPlanYear, so a calendar day gets the same number whatever year the
// run is in. The date must already have passed CheckPlanDate, which ValidateRunSetup sees to
// before InitHerdCalendar asks for it.
int PlanDayOfYear(int day, int month) {
    return DayOfYear(rtl::EncodeDate(kPlanYear, month, day));
}

// Only the success of the encoding counts; the date itself is dropped. 29 February fails because
// kPlanYear is a common year.
bool ValidPlanDate(int day, int month) {
    TDateTime unused;
    return rtl::TryEncodeDate(kPlanYear, month, day, unused);
}

// The counter of whole months since an event on day `anchor` steps on that day of each month, or on
// the last day of a month too short to have it.
bool MonthStep(int d, int anchor, bool lastDayOfMonth) {
    // With anchor 31 the counter steps on 30 April and then on 31 May. It cannot step twice in a
    // month: where the anchor day exists, the last day is never below it.
    return d == anchor || (lastDayOfMonth && d < anchor);
}

// Animal numbers derived from file values stay within what an animal count can hold.
int AnimalCount(Extended n) {
    // The clamp comes before the cast because a value beyond the range of int has no defined
    // conversion. Fractions are cut, not rounded: 37.5 gives 37.
    return static_cast<int>(rtl::Trunc(std::clamp(n, -1e9L, 1e9L)));
}

// The elements that say which paddocks the farm runs, named where a paddock it needs is left out.
constexpr const char* kPaddockSwitches =
    " (elements QXsim/NoPaddocks/NoPaddocks or QXsim/ImplementPaddock/ImplementPaddock)";

void CheckPlanDate(int day, int month, int sys, const char* what) {
    if (!ValidPlanDate(day, month))
        throw ESimSetupError("Animal system " + std::to_string(sys) + ": the " + what + " " +
                             std::to_string(day) + "/" + std::to_string(month) +
                             " is not a date of a common year");
}

}  // namespace

// Init calls this before it changes anything, so a refused setup leaves the previous state alone.
// It throws at the first fault found. Each index is tested for range before it is used to look up
// a paddock, so the order of the conditions matters.
void TQXsim::ValidateRunSetup() const {
    if (FSingle_pdk < 1 || FSingle_pdk > kMaxPaddocks)
        throw ESimSetupError("The single paddock " + std::to_string(FSingle_pdk) +
                             " is not a paddock of the farm");
    // The single-paddock options run that paddock every day: it must take part in the run.
    if ((FManOption == 0 || FManOption == 1 || FManOption == 3) && !FImplementPaddock[FSingle_pdk])
        throw ESimSetupError("The single paddock " + std::to_string(FSingle_pdk) +
                             " does not take part in the run" + kPaddockSwitches);
    {
        const int core = Core();
        const int option = FManOption_stock[core];
        const bool switched = core == atSheep || core == atCattle;  // Init switches these systems by option
        for (int s = 1; s <= kAnimalSystems; ++s) {
            // Works out which systems will be on once Init has applied its stock switches, without
            // changing them. The rules on the next two lines must stay in step with that switch in
            // Init; otherwise a system that will run could go unchecked, or one that will be off
            // could refuse the run.
            bool on = FImplementAnimalSysNo[core][s];
            if (switched && option == 0) on = s == 1;
            if (switched && s == 1 && (option == 1 || option == 2 || option == 4)) on = false;
            if (!on) continue;
            if (option == 1) {
                const TWeanerParams& w = FWeanerParams[core][s];
                // Both days are checked whatever RemoveOption says, because InitHerdCalendar
                // encodes both.
                CheckPlanDate(w.dy_start, w.mn_start, s, "purchase day");
                CheckPlanDate(w.dy_end, w.mn_end, s, "sale day");
            } else if (option == 2 || option == 3 || (option == 4 && s == 13)) {
                int bd, bm, ed, em;
                if (option == 4) {
                    const TDamReplacementParams& r = FDamReplacementParams[core][s];
                    bd = r.Birth_dy, bm = r.Birth_mn, ed = r.dy_end, em = r.mn_end;
                } else {
                    const TDamParams& dp = FDamParams[core][s];
                    bd = dp.Birth_dy, bm = dp.Birth_mn, ed = dp.dy_end, em = dp.mn_end;
                }
                if (option == 2 && s % 2 == 0) continue;  // the young's system has no calendar of its own
                CheckPlanDate(bd, bm, s, "birth day");
                // Option 3 has no weaning: its calendar is built from the birth day and LactDays
                // alone, so the end date may hold anything.
                if (option != 3) CheckPlanDate(ed, em, s, "weaning day");
            }
        }
    }
    // SetSHPparams fills in these values. Writing the area test as a negated comparison also
    // refuses a NaN.
    if (FManOption == 4 && (FSHPparams.SHP_no_cells < 1 || FSHPparams.SHP_no_cells > kMaxPaddocks ||
                            !(FSHPparams.SHP_cell_area > 0)))
        throw ESimSetupError(
            "The cells have not been laid out: " + std::to_string(FSHPparams.SHP_no_cells) +
            " cells, and management option 4 (element QXsim/Management/ManOption) grazes them");
    if (FManOption == 2) {
        for (int j = 1; j <= kRotationPhases; ++j) {
            // Phases that are switched off may hold impossible dates, since InitStartingPhase
            // skips them too.
            if (!FMP_implement_phase[j]) continue;
            const TMP_GrazeParams& g = FMP_GrazeParams_array[j];
            TDateTime unused;
            // 2001 is the year in which InitStartingPhase encodes the same dates with the throwing
            // EncodeDate, so the two years must agree.
            if (!rtl::TryEncodeDate(2001, g.mn_start, g.dy_start, unused))
                throw ESimSetupError("Rotation phase " + std::to_string(j) + " starts on " +
                                     std::to_string(g.dy_start) + "/" + std::to_string(g.mn_start) +
                                     ", which is not a date of a common year");
        }
        if (FMP_HoldingPdk < 1 || FMP_HoldingPdk > kMaxPaddocks || !FImplementPaddock[FMP_HoldingPdk])
            throw ESimSetupError("The holding paddock " + std::to_string(FMP_HoldingPdk) +
                                 " is not a paddock of the farm" + kPaddockSwitches);
        // The crop-grazing paddock matters only when at least one of the two crops is grazed;
        // otherwise its number is left unchecked.
        const bool crops = FCropGrazeParams[1].ImplementGrazeCrop || FCropGrazeParams[2].ImplementGrazeCrop;
        if (crops && (FCropGrazePdk < 1 || FCropGrazePdk > kMaxPaddocks || !FImplementPaddock[FCropGrazePdk]))
            throw ESimSetupError("The crop-grazing paddock " + std::to_string(FCropGrazePdk) +
                                 " (element QXsim/CropGrazePdk/CropGrazePdk) is not a paddock of the farm" +
                                 kPaddockSwitches);
    }
}

// Sets the start-of-run state of one system by stock option: maturity, event days and age
// counters. Init calls it after the animal's own Init and after loading the initial counts, since
// it reads tau_Preg and sets some of those counts to zero. The dates must have been validated, as
// EncodeDate is used without a test.
void TQXsim::InitHerdCalendar(int core, int s) {
    TQXanimal& an = *Animals[s];
    const int option = FManOption_stock[core];
    // Shared by options 2 and 4, whose parameter types differ but supply the same five values.
    auto dam = [&](int bd, int bm, int lactDays, int ed, int em) {
        const TDateTime birth = rtl::EncodeDate(kPlanYear, bm, bd);
        // Subtracting from a full date, not from a day number, lets mating fall in the year
        // before. With a birth on 1 March and a tau_Preg of 150, for example, mating lands on 2
        // October 1901. The neighbouring years 1901 and 1903 are common years as well, so no day
        // shifts.
        mate_doy[s] = DayOfYear(birth - an.Params().tau_Preg);
        dry_doy[s] = DayOfYear(birth + lactDays);
        kid_start_doy[s] = DayOfYear(birth);
        kid_end_doy[s] = PlanDayOfYear(ed, em);
        kid_months[s] = kid_weeks[s] = kid_days[s] = 0;
    };
    switch (option) {
        case 0: an.SetMature(true); break;
        case 1: {
            const TWeanerParams& w = FWeanerParams[core][s];
            FWeanerOn[core][s] = false;
            an.SetMature(false);
            // Trading stock starts the run unbought. This overrides the count Init has just
            // loaded; HerdTrading takes it again from FNoAnimals_init on the purchase day.
            FNoAnimals[core][s] = 0;
            weaner_start_doy[s] = PlanDayOfYear(w.dy_start, w.mn_start);
            weaner_end_doy[s] = PlanDayOfYear(w.dy_end, w.mn_end);
            weaner_months[s] = weaner_weeks[s] = weaner_days[s] = 0;
            break;
        }
        case 2: {
            // Under option 2 systems go in pairs: an odd system holds the dams and the next even
            // one their young. HerdBreeding relies on this when it writes to system s + 1.
            const bool mature = s % 2 == 1;
            an.SetMature(mature);
            FKidOn[core][s] = false;
            if (!mature) {
                // The young's system is empty until the dams' birth day fills it.
                FNoAnimals[core][s] = 0;
            } else {
                const TDamParams& d = FDamParams[core][s];
                dam(d.Birth_dy, d.Birth_mn, d.LactDays, d.dy_end, d.mn_end);
            }
            break;
        }
        case 3: {
            an.SetMature(true);
            const TDamParams& d = FDamParams[core][s];
            const TDateTime birth = rtl::EncodeDate(kPlanYear, d.Birth_mn, d.Birth_dy);
            mate_doy[s] = DayOfYear(birth - an.Params().tau_Preg);
            dry_doy[s] = DayOfYear(birth + d.LactDays);
            break;
        }
        case 4: {
            // System 13 holds the dams; the other systems of this option start empty and are
            // filled by births and by the yearly move of the cohorts in HerdSelfReplacing.
            const bool mature = s == 13;
            an.SetMature(mature);
            FKidOn[core][s] = false;
            if (!mature) {
                FNoAnimals[core][s] = 0;
            } else {
                const TDamReplacementParams& r = FDamReplacementParams[core][s];
                dam(r.Birth_dy, r.Birth_mn, r.LactDays, r.dy_end, r.mn_end);
            }
            break;
        }
        default: break;
    }
}

// Runs one day of the herd: each system's event of the day, then its count into the total, then
// its date and feed management. The total starts at zero before the early return, so a run without
// animals reports none.
void TQXsim::DoHerdDynamics() {
    Fan_no_tot = 0;
    if (!FAnimalSim) return;
    const int core = Core();
    const rtl::DateParts today = rtl::DecodeDate(FToday);
    const int d = today.day, m = today.month;
    const int doy = DayOfYear(FToday);
    const bool lastDay = d == rtl::MonthDays(today.year, m);

    // In these single-paddock cases the herd calendar is bypassed. System 1 alone stands for the
    // stock, neither pregnant nor lactating, with pasture first in its feeding order, and its
    // count is the total.
    if (FManOption == 1 &&
        (FSP_GrazeParams.SP_GrazeOption > 0 || FSP_GrazeParams.SP_GrazeParams_SS.IncludeDeStock)) {
        TQXanimal& an = *Animals[1];
        an.SetToday(FToday);
        an.SetPreg(false);
        an.SetLact(false);
        TFeedMan_an pastureOnly;
        pastureOnly.FeedOrder[1] = fsPasture;
        an.SetFeedMan_Mature(pastureOnly);
        Fan_no_tot = FNoAnimals[core][1];
        return;
    }

    const int option = FManOption_stock[core];
    for (int s = 1; s <= kAnimalSystems; ++s) {
        if (!FImplementAnimalSysNo[core][s]) continue;
        switch (option) {
            case 1: HerdTrading(core, s, d, m); break;
            case 2:
                // Only the dams' system acts. It changes the count of its young in system s + 1,
                // which the loop reaches later the same day, so births and weanings are already in
                // today's total.
                if (Animals[s]->Mature()) HerdBreeding(core, s, d, m, doy, lastDay);
                break;
            case 3: HerdDairyCycle(core, s, d, m, doy); break;
            case 4:
                if (Animals[s]->Mature()) HerdSelfReplacing(core, s, d, m, doy, lastDay);
                break;
            default: break;
        }
        TQXanimal& an = *Animals[s];
        // Added after the day's event so that a purchase, sale or birth counts from the day it
        // happens.
        Fan_no_tot += FNoAnimals[core][s];
        an.SetToday(FToday);
        // The month's settings for every feeding class are passed on, so an animal that changes
        // class during the month already has the right one.
        an.SetFeedMan_Lact(FFeedMan_Lact[core][m]);
        an.SetFeedMan_Preg(FFeedMan_Preg[core][m]);
        an.SetFeedMan_Growing(FFeedMan_Growing[core][m]);
        an.SetFeedMan_Mature(FFeedMan_Mature[core][m]);
        an.SetFeedMan_wt(FFeedMan_Wt[core][m]);
    }
    reset_MPgraze = Fan_no_tot == 0;
}

// A system is either empty and waiting for its purchase day, or stocked and ageing towards its
// sale. A call handles one of the two, so stock is never bought on the day a group is sold.
void TQXsim::HerdTrading(int core, int s, int d, int m) {
    TQXanimal& an = *Animals[s];
    const TWeanerParams& w = FWeanerParams[core][s];
    if (FWeanerOn[core][s]) {
        const rtl::DateParts today = rtl::DecodeDate(FToday);
        // The purchase day itself is day 0, so this first runs the day after. Stock bought on 31
        // January completes its first month on 28 February in a common year.
        if (MonthStep(d, w.dy_start, d == rtl::MonthDays(today.year, m))) ++weaner_months[s];
        ++weaner_days[s];
        weaner_weeks[s] = weaner_days[s] / 7;
        bool sell = false;
        switch (w.RemoveOption) {
            case 0: sell = d == w.dy_end && m == w.mn_end; break;
            case 1: sell = weaner_months[s] == w.months; break;
            // Equality is enough because the counter rises by one at a time: with weeks = 4 the
            // sale comes on day 28.
            case 2: sell = weaner_weeks[s] == w.weeks; break;
            default: break;
        }
        // The weight limit applies alongside every removal rule, and is the only way to sell when
        // RemoveOption is none of the three cases.
        if (an.Vars().W > w.Wt_end) sell = true;
        if (sell) {
            FWeanerOn[core][s] = false;
            FNoAnimals[core][s] = 0;
            weaner_months[s] = weaner_weeks[s] = weaner_days[s] = 0;
        }
        return;
    }
    if (d != w.dy_start || m != w.mn_start) return;
    // The flag belongs to the animal category, not to the system: once one system has bought, it
    // holds back the others too until it is cleared.
    if (!FAllowMultWeanerPerYr[core] && FWeanerImportedYr[core]) return;
    FWeanerOn[core][s] = true;
    FWeanerImportedYr[core] = true;
    FNoAnimals[core][s] = FNoAnimals_init[core][s];
    // Bought stock is created as newborn and then grown to the purchase weight below, so its state
    // comes from the growth model and not just its weight. Intake strategy 1 is in force only for
    // that growth and returns to 0 afterwards.
    an.Init();
    an.DoBirth();
    an.SetMEintakeStrategy(1);
    an.SetMature(false);
    // A purchase weight past what any animal of the farm's kind weighs is none the stock could grow
    // to: say so by the ceiling, not after the growth's last day.
    const TAnimalCeilings& ceilings = AnimalCeilings(core);
    if (w.Wt_start > ceilings.liveWeight) {
        char text[160];
        // Nine significant digits tell any two Single values apart, so a weight just over the
        // ceiling does not print as equal to it.
        std::snprintf(text, sizeof text,
                      "the trading stock's purchase weight of %.9g kg is above the ceiling of %g kg",
                      static_cast<double>(w.Wt_start), ceilings.liveWeight);
        throw rtl::EModelError("Animal system " + std::to_string(s) + " (" + ceilings.kind + "): " + text +
                               " for " + ceilings.kind);
    }
    int days = 0;
    // All this growth happens within one simulated day. If the newborn already weighs Wt_start or
    // more, the loop does not run. The day limit keeps growth that levels off below the target
    // from looping for ever.
    while (an.Vars().W < w.Wt_start) {
        if (++days > kMaxPurchaseGrowthDays)
            throw rtl::EModelError("Animal system " + std::to_string(s) +
                                   ": the trading stock cannot grow to its purchase weight");
        an.GrowSimple();
    }
    an.SetMEintakeStrategy(0);
    weaner_months[s] = weaner_weeks[s] = weaner_days[s] = 0;
}

namespace {

// Advances the age of a group of young and tells whether it is weaned today: on the dams' next birth
// day, above the weaning weight, or by the chosen rule.
template <class P>
bool AgeAndWeanTest(const P& p, int d, int m, bool lastDay, Single youngWeight, int& months, int& weeks,
                    int& days) {
    // These two reasons end the group before its counters move, so a next birth day weans even
    // when the chosen rule has not been met. The caller must reset the counters when this returns
    // true. P may be either dam parameter type, as both have the fields used here.
    if ((d == p.Birth_dy && m == p.Birth_mn) || youngWeight > p.Wt_end) return true;
    // Months are counted from the birth day. For young born on 31 August with months = 3, the
    // steps fall on 30 September, 31 October and 30 November, the day they are weaned.
    if (MonthStep(d, p.Birth_dy, lastDay)) ++months;
    ++days;
    weeks = days / 7;
    switch (p.RemoveOption) {
        case 0: return d == p.dy_end && m == p.mn_end;
        case 1: return months == p.months;
        case 2: return weeks == p.weeks;
        default: return false;
    }
}

}  // namespace

// Drives the dams in system s and their young in s + 1 from the dams' calendar. The dams' own
// birth and mating steps come before the test for a next system, so dams in the last system still
// go through their cycle, only without young.
void TQXsim::HerdBreeding(int core, int s, int d, int m, int doy, bool lastDay) {
    TQXanimal& dam = *Animals[s];
    const TDamParams& p = FDamParams[core][s];
    const bool birthDay = d == p.Birth_dy && m == p.Birth_mn;
    if (birthDay) {
        dam.SetLact(true);
        dam.SetPreg(false);
    }
    if (doy == mate_doy[s]) Conceive(core, s);
    if (s + 1 > kAnimalSystems) return;  // a dam in the last system has no system for her young
    TQXanimal& young = *Animals[s + 1];
    if (FKidOn[core][s]) {
        if (AgeAndWeanTest(p, d, m, lastDay, young.Vars().W, kid_months[s], kid_weeks[s], kid_days[s])) {
            // Under this option weaning takes the young off the farm: their count drops to zero,
            // the flag is cleared, and the dam stops lactating the same day.
            FKidOn[core][s] = false;
            FNoAnimals[core][s + 1] = 0;
            kid_months[s] = kid_weeks[s] = kid_days[s] = 0;
            dam.SetLact(false);
            dam.Vars().Milk_mx = 0;
        }
    } else if (birthDay) {
        FKidOn[core][s] = true;
        // NoKids is per dam and may be a fraction; the product is cut to whole animals, so 25 dams
        // at 1.5 give 37 young.
        FNoAnimals[core][s + 1] = AnimalCount(static_cast<Extended>(FNoAnimals[core][s]) * p.NoKids);
        young.Init();
        young.DoBirth();
        dam.SetLact(true);
        dam.SetPreg(false);
    }
}

// Tells whether the young of the dams in system s are still with them, without changing any state.
// The last system is refused because it has no s + 1 to hold young.
bool TQXsim::YoungAtFoot(int core, int s) const {
    if (s < 1 || s >= kAnimalSystems || !FKidOn[core][s]) return false;
    switch (FManOption_stock[core]) {
        case 2: return s % 2 == 1;  // weaning clears FKidOn
        case 4: {
            // Only the dams' system has a herd calendar.
            if (!Animals[s]->Mature()) return false;
            // FKidOn stays set after weaning, and the group is the same system's all year. Weaning
            // restarts the group's day counter, which otherwise counts from their birth day (the
            // birth day's own test sets it to 0): it equals the days since the last birth day only
            // while no weaning has come between.
            const TDamReplacementParams& r = FDamReplacementParams[core][s];
            // The time of day is dropped so that the difference from the birth date is a whole
            // number that can be compared exactly.
            const TDateTime today = std::floor(FToday);
            const int year = rtl::DecodeDate(today).year;
            TDateTime birth = 0;
            if (!rtl::TryEncodeDate(year, r.Birth_mn, r.Birth_dy, birth)) return false;
            // When this year's birth day is still ahead, the last one was a year earlier.
            if (birth > today && !rtl::TryEncodeDate(year - 1, r.Birth_mn, r.Birth_dy, birth)) return false;
            // Born on 1 August, on 11 August the counter is 10 and so is the difference: at foot.
            // Weaned on 5 November, the counter goes to 0 while the difference is 96, and from
            // then on it stays behind until the next birth day.
            return static_cast<double>(kid_days[s]) == today - birth;
        }
        default: return false;
    }
}

// The dam becomes pregnant even in an empty system, so the cycle carries on. With animals present,
// a non-empty text from PastConceptus stops the run with an error naming the system.
void TQXsim::Conceive(int core, int s) {
    TQXanimal& dam = *Animals[s];
    dam.SetPreg(true);
    // As the day's check, only a system with animals is held to it.
    if (FNoAnimals[core][s] <= 0) return;
    const std::string past = PastConceptus(dam);
    if (!past.empty()) throw rtl::EModelError(SystemPastCeiling(s, AnimalCeilings(core), past));
}

// Follows the dams only: no young are created and the animal count does not change. Drying off
// goes by the animal's own day of lactation, not by a day of the year.
void TQXsim::HerdDairyCycle(int core, int s, int d, int m, int doy) {
    TQXanimal& an = *Animals[s];
    const TDamParams& p = FDamParams[core][s];
    if (d == p.Birth_dy && m == p.Birth_mn) {
        an.SetLact(true);
        an.SetPreg(false);
    }
    if (doy == mate_doy[s]) Conceive(core, s);
    if (an.Lact() && an.LactDay() == p.LactDays) an.SetLact(false);
}

// The order within a birth day matters: last year's young are weaned down to the replacements,
// each cohort then moves up one system, and only then do the newborn take system s + 1.
void TQXsim::HerdSelfReplacing(int core, int s, int d, int m, int doy, bool lastDay) {
    TQXanimal& dam = *Animals[s];
    const TDamReplacementParams& r = FDamReplacementParams[core][s];
    const bool birthDay = d == r.Birth_dy && m == r.Birth_mn;
    if (birthDay) {
        dam.SetLact(true);
        dam.SetPreg(false);
    }
    if (doy == mate_doy[s]) {
        Conceive(core, s);
        // With the dams in system 13 and a ReplacementAge of 2, system 16 is emptied on the mating
        // day; the dams' count is not raised. A negative age is left out because -1 would point at
        // the dams themselves.
        const int joining = s + r.ReplacementAge + 1;
        if (r.ReplacementAge >= 0 && joining <= kAnimalSystems) FNoAnimals[core][joining] = 0;
    }
    if (s + 1 > kAnimalSystems) return;
    if (FKidOn[core][s] && AgeAndWeanTest(r, d, m, lastDay, Animals[s + 1]->Vars().W, kid_months[s],
                                          kid_weeks[s], kid_days[s])) {
        // Weaning keeps only the replacements and leaves FKidOn set, as the group stays in its
        // system until the next birth day. YoungAtFoot therefore has to rely on the day counter.
        FNoAnimals[core][s + 1] = r.NoKidsReplace;
        kid_months[s] = kid_weeks[s] = kid_days[s] = 0;
    }
    if (!birthDay) return;
    // Goes from the oldest down, so each cohort is copied before it is overwritten: from 13, 16
    // moves to 17, then 15 to 16, then 14 to 15. The other direction would spread the youngest
    // group through all of them.
    for (int n = 3; n >= 1; --n) {
        const int older = s + n + 1;
        if (older > kAnimalSystems || !FImplementAnimalSysNo[core][older]) continue;
        Animals[older]->Assign(Animals[s + n].get());
        // The death rate is applied at every move up, so a cohort is reduced once a year.
        FNoAnimals[core][older] = SurvivorsOf(FNoAnimals[core][s + n], r.KidDeathRate);
    }
    FKidOn[core][s] = true;
    FNoAnimals[core][s + 1] =
        AnimalCount(static_cast<Extended>(FNoAnimals[core][s]) * static_cast<Extended>(r.NoKids));
    TQXanimal& young = *Animals[s + 1];
    // The previous young have been copied to the next system by now, if that system is in use, so
    // this one can start again as newborn.
    young.Init();
    young.DoBirth();
    dam.SetLact(true);
    dam.SetPreg(false);
}

}  // namespace model
