// Trace comparison of the animal, soil nutrient and grazing routines with their second
// transcription (reference_animal, reference_nutrient, reference_grazing). Canned farms run over
// real Dalby and Ruakura weather, grazed and cut, with urine patches on and off; on sampled days
// each routine is run by the model on a copy of a component's real state and by the
// transcription on the same inputs, and every output is compared. Balances hold for many wrong
// formulas (a rate that feeds both sides of a balance); this comparison does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/routines.h"
#include "model/testing/output_record_farms.h"
#include "model/tests/reference_animal.h"
#include "model/tests/reference_grazing.h"
#include "model/tests/reference_nutrient.h"
#include "platform/rtl/dates.h"

using namespace model;
using record_test::FarmKind;

namespace {

// Single-precision rounding of a few chained operations, relative to the largest operand. What is
// left between the routines and their transcription is summation order (largest 6.8e-7, a total
// summed once here and after every addition there), so three times that is the margin.
constexpr double kRelTol = 2e-6;

// The running account of one routine over the farm runs. calls goes up once per Compare built on
// it, and values once per compared number or flag. Each value ends as exact, as a difference
// within tolerance that is not counted separately, or as one of the mismatches.
struct Tally {
    long calls = 0;
    long values = 0;
    // Counts values equal under ==. For the floating-point fields this is stricter than the
    // tolerance, so exact can lie well below values while mismatches stays 0.
    long exact = 0;
    long mismatches = 0;
    std::vector<std::string> examples;   // the first mismatch of each field
    std::map<std::string, long> fields;  // mismatches by field
    double worst = 0;                    // the largest relative difference, and where
    std::string worstWhere;
};

// What the runs collect, keyed by plain text names. Entries appear on first use through
// operator[], so a name spelled differently in the tracing code and in the Expect functions shows
// up there as a routine that was not traced or a branch with count 0.
struct Trace {
    std::map<std::string, Tally> routines;
    std::map<std::string, long> branches;
    std::map<std::string, long> farms;  // sampled days per farm
};

// Compares the outputs of one call of a routine and books them in that routine's tally. One object
// stands for one call, so it is built once per replay and then used for the outputs of that
// replay.
class Compare {
public:
    Compare(Tally& t, std::string where) : t_(t), where_(std::move(where)) { ++t_.calls; }
    // The difference is judged against the largest of model, ref and scale. A caller passes scale
    // where the result is a small difference of large terms. Model 1e-6 against reference 0 has
    // relative difference 1 and fails alone, but with scale 1 the limit is 2e-6 and it passes.
    void operator()(const std::string& field, double model, double ref, double scale = 0) {
        ++t_.values;
        if (model == ref) {
            ++t_.exact;
            return;
        }
        // Two values that are both NaN reach this point, since NaN is not equal to itself. The
        // difference is then NaN, the tolerance test below is false, and the value is counted as a
        // mismatch.
        const double size = std::max({std::fabs(model), std::fabs(ref), std::fabs(scale)});
        const double diff = std::fabs(model - ref);
        // The worst difference is noted before the tolerance is applied, so values that pass count
        // too. That is what lets the printed summary show how close the routines come to kRelTol.
        // A NaN difference does not replace worst, because the comparison with it is false.
        if (const double rel = size > 0 ? diff / size : diff; rel > t_.worst) {
            t_.worst = rel;
            t_.worstWhere = where_ + " " + field;
        }
        if (diff <= kRelTol * size) return;
        Fail(field, model, ref);
    }
    // Yes or no outputs have no tolerance. A disagreement goes straight to Fail and leaves worst
    // alone, so the largest relative difference speaks of numbers only.
    void Flag(const std::string& field, bool model, bool ref) {
        ++t_.values;
        if (model == ref) {
            ++t_.exact;
            return;
        }
        Fail(field, model, ref);
    }

private:
    void Fail(const std::string& field, double model, double ref) {
        ++t_.mismatches;
        // The counter is raised before the length of the list is looked at, so each later mismatch
        // of the field is still counted but gives no further text. One field that is wrong on
        // thousands of days therefore takes one of the 40 places and does not crowd out the
        // others.
        if (t_.fields[field]++ == 0 && t_.examples.size() < 40) {
            std::ostringstream s;
            // Nine significant digits are enough to tell any two different single-precision values
            // apart, so the message does not show two equal numbers for a real mismatch.
            s.precision(9);
            s << where_ << " " << field << ": model " << model << ", reference " << ref;
            t_.examples.push_back(s.str());
        }
    }
    // Refers to an element of the Trace map. Adding other routines to a std::map does not move
    // existing elements, so the reference holds while further tallies are created, as long as the
    // Trace itself lives.
    Tally& t_;
    std::string where_;
};

// Labels an array element for the messages: L("kF", 3) gives "kF[3]". The text is also the key of
// Tally::fields, so each index counts as a field of its own.
std::string L(const std::string& name, int i) {
    return name + "[" + std::to_string(i) + "]";
}

// ---------------------------------------------------------------------------------------------
// Animal

reference::AnimalIn AnimalInOf(const TQXanimal& a) {
    // Takes the animal's state as it stands at the call. TraceAnimal calls it after InitDay and
    // before RunOneDay, so the requirements are those of the new day, while ME_intake_an is not
    // yet the day's intake and is replaced before the growth step.
    reference::AnimalIn in;
    in.p = a.Params();
    in.v = a.Vars();
    in.includeGrowth = a.IncludeGrowth();
    in.mature = a.Mature();
    in.preg = a.Preg();
    in.pregDay = a.PregDay();
    in.lact = a.Lact();
    in.lactDay = a.LactDay();
    in.MEintakeMature_req = a.MEintakeMature_req();
    in.WF_mn = a.WF_mn;
    in.WF_mx = a.WF_mx;
    in.WF_opt = a.WF_opt;
    in.ME_fat_avail = a.ME_fat_avail;
    in.ME_intake_an = a.Intake().ME_intake_an;
    return in;
}

// A working copy of an animal system, with the lactation day that copying leaves behind.
std::unique_ptr<TQXanimal> CopyOf(const TQXanimal& a) {
    auto c = std::make_unique<TQXanimal>(a.AnimalType());
    // Lactation has to be switched on before the loop, and the loop calls SetToday once for each
    // lactation day of the original, with the same date every time. TraceAnimal compares the two
    // lactation days afterwards, so a change in how SetToday counts is reported there.
    if (a.Lact()) {
        c->SetLact(true);
        for (int d = 0; d < a.LactDay(); ++d) c->SetToday(a.Today());
    }
    c->Assign(&a);
    c->FeedSupp = a.FeedSupp;
    return c;
}

// The animal's day replayed on a copy of its state; `alter` changes the copy first (a state the
// runs do not reach by themselves).
void TraceAnimal(Trace& tr, const TQXanimal& a, const std::string& where,
                 const std::function<void(TQXanimal&)>& alter = nullptr) {
    // The change is made before SetPastureInputs and InitDay, so the diet, requirements and limits
    // of the replay follow from the altered state. Altering later would mix values of two
    // different animals.
    auto c = CopyOf(a);
    if (alter) alter(*c);
    // A wrong lactation day would shift every lactation curve in the replay, so it is reported as
    // a failure of the set-up. ADD_FAILURE does not stop the function, and the comparison goes on.
    if (c->LactDay() != a.LactDay()) ADD_FAILURE() << "lactation day not restored at " << where;
    // An altered state is counted under its own name only.
    std::map<std::string, long> alteredBranches;
    // The local map is dropped at the end of the call. Without it an altered animal could satisfy
    // a coverage check that is meant to show the farm runs reach a state by themselves. The
    // tallies of compared values are shared by both kinds of replay.
    auto& br = alter ? alteredBranches : tr.branches;

    // These responses are read from the original animal, not from the copy, so an altered replay
    // would repeat the same comparison and is left out.
    if (!alter) {
        const TAnimalParams& p = a.Params();
        Compare cmp(tr.routines["animal feed quality and intake responses"], where);
        cmp("fn_IWref", a.fn_IWref(a.Vars().W_P),
            reference::Fn_IWref(a.I_Wref(), a.Mature(), a.IncludeGrowth(), a.Vars().W_P));
        cmp("fn_Iage", a.fn_Iage(a.Age()), reference::Fn_Iage(p, a.Mature(), a.Age()));
        cmp("fn_I_dig_sf", a.fn_I_dig_sf(a.PastureInputs().dig_pas_tot),
            reference::Fn_I_dig_sf(p, a.PastureInputs().dig_pas_tot));
        cmp("fn_I_Wpas_sf", a.fn_I_Wpas_sf(a.PastureInputs().Wpasture_tot),
            reference::Fn_I_Wpas_sf(p, a.PastureInputs().Wpasture_tot));
        cmp("fn_trample", a.fn_trample(), reference::Fn_trample(p, a.OnPdk(), a.SD()));
        // The lactation responses are compared on lactating animals only. fn_ILact_sf is a value
        // the animal holds, whereas fn_FLact is worked out for the day passed in.
        if (a.Lact()) {
            cmp("fn_ILact_sf", a.fn_ILact_sf, reference::Fn_ILact(p, a.LactDay()));
            cmp("fn_FLact", a.fn_FLact(a.LactDay()), reference::Fn_FLact(p, a.LactDay()));
        }
        const std::pair<const TAnimalSupp*, std::pair<Single, Single>> supps[] = {
            {&a.Conc(), {a.phi_conc_ME, a.ECH4_coeff_conc}},
            {&a.MR(), {a.phi_MR_ME, a.ECH4_coeff_MR}},
            {&a.Forage(), {a.phi_frg_ME, a.ECH4_coeff_frg}}};
        for (const auto& [supp, energy] : supps) {
            // The animal holds phi and ECH4 for each supplement as stored results. They are worked
            // out again here from the fractions fF, fP, fS and digF, so a stored coefficient that
            // no longer matches its supplement shows up.
            const TFeedEnergy e = reference::FeedEnergy(p, supp->fF, supp->fP, supp->fS, supp->digF);
            cmp("supplement phi", energy.first, e.phi);
            cmp("supplement ECH4", energy.second, e.ECH4);
        }
        if (a.OnPdk() && a.fn_trample() > 0) ++tr.branches["fn_trample: animals on the paddock trample"];
    }

    // The diet on offer.
    c->SetPastureInputs(a.PastureInputs());
    {
        const reference::PastureDietOut r = reference::PastureDiet(c->Params(), a.PastureInputs());
        Compare cmp(tr.routines["animal SetPastureInputs"], where);
        cmp("pref_sum", c->pref_sum, r.pref_sum);
        cmp("fF_pas_net", c->fF_pas_net, r.fF);
        cmp("fP_pas_net", c->fP_pas_net, r.fP);
        cmp("fS_pas_net", c->fS_pas_net, r.fS);
        cmp("dig_pas_tot", c->PastureInputs().dig_pas_tot, r.energy.dig);
        cmp("ECH4_coeff_pas", c->ECH4_coeff_pas, r.energy.ECH4);
        // phi is judged against the larger of itself and this product. With dig 0.7 the product is
        // about 28.7, which allows a difference of about 5.7e-5 even where phi itself is small.
        cmp("phi_pas_ME", c->phi_pas_ME, r.energy.phi, 18.45 * r.energy.dig * 2.2222);
    }

    c->InitDay();
    // Milk fed to the young is an input of the day and not a result of it, so it has to be handed
    // to the copy. It is set after InitDay and before the inputs of CalcIntake are gathered, in a
    // record that carries nothing else of the original's intake.
    if (a.Intake().Intake_milk > 0) {
        TAnimalIntake milk;
        milk.Intake_milk = a.Intake().Intake_milk;
        c->SetIntake(milk);
    }
    // One snapshot serves the requirement, limit and growth steps below. It holds the model's own
    // requirements, so an error in CalcMEreq is reported under that routine and does not spread
    // into the comparison of growth.
    const reference::AnimalIn in = AnimalInOf(*c);
    // The states are counted independently: a mature animal that is pregnant and lactating raises
    // three counters. Only the dry and not pregnant case excludes the others.
    ++br[in.mature ? "animal: mature" : "animal: growing (not mature)"];
    if (in.preg) ++br["animal: pregnant"];
    if (in.lact) ++br["animal: lactating"];
    if (in.mature && !in.preg && !in.lact) ++br["animal: mature, dry and not pregnant"];
    if (!in.includeGrowth) ++br["animal: growth switched off"];

    {
        const reference::MEreqOut r = reference::CalcMEreq(in);
        Compare cmp(tr.routines["animal CalcMEreq"], where);
        const TAnimalVars& m = c->Vars();
        const Single W = in.v.W;
        cmp("WF_mn", c->WF_mn, r.WF_mn);
        cmp("WF_opt", c->WF_opt, r.WF_opt);
        cmp("WF_mx", c->WF_mx, r.WF_mx);
        cmp("ME_fat_avail", c->ME_fat_avail, r.ME_fat_avail);
        cmp("ME_travel_req", m.ME_travel_req, r.v.ME_travel_req);
        cmp("dW_P_decay", m.dW_P_decay, r.v.dW_P_decay);
        cmp("ME_P_decay", m.ME_P_decay, r.v.ME_P_decay);
        cmp("ME_P_maint_req", m.ME_P_maint_req, r.v.ME_P_maint_req);
        // The net requirement can be small beside the gross one it is taken from, so its rounding
        // is judged against the gross requirement.
        cmp("ME_P_maint_net_req", m.ME_P_maint_net_req, r.v.ME_P_maint_net_req, m.ME_P_maint_req);
        cmp("dW_P_pot", m.dW_P_pot, r.v.dW_P_pot);
        cmp("ME_P_growth_req", m.ME_P_growth_req, r.v.ME_P_growth_req);
        // A fat change can lie near zero while the weights behind it are large, so body weight
        // sets the scale. For W = 500 the scale is 0.5 and the allowed difference 1e-6; the two
        // energy values of fat growth below use 0.04 * W = 20, which allows 4e-5.
        cmp("dW_F_opt", m.dW_F_opt, r.v.dW_F_opt, 1e-3 * W);
        cmp("dW_F_mx", m.dW_F_mx, r.v.dW_F_mx, 1e-3 * W);
        cmp("ME_F_growth_opt_req", m.ME_F_growth_opt_req, r.v.ME_F_growth_opt_req, 0.04 * W);
        cmp("ME_F_growth_mx_req", m.ME_F_growth_mx_req, r.v.ME_F_growth_mx_req, 0.04 * W);
        cmp("ME_preg_req", m.ME_preg_req, r.v.ME_preg_req);
        cmp("ME_lact_mx_req", m.ME_lact_mx_req, r.v.ME_lact_mx_req);
        cmp("ME_intake_maint_net_req", m.ME_intake_maint_net_req, r.v.ME_intake_maint_net_req);
        cmp("ME_intake_opt_req", m.ME_intake_opt_req, r.v.ME_intake_opt_req);
        cmp("ME_intake_mx_req", m.ME_intake_mx_req, r.v.ME_intake_mx_req);
        // These branches describe the fat store against its minimum and optimum, and are counted
        // only for animals with growth switched on. They can overlap: fat at or above the optimum
        // is also counted as available to burn when it lies above WF_mn.
        if (in.includeGrowth) {
            if (in.v.W_F > c->WF_mn && c->WF_mn < c->WF_mx) ++br["CalcMEreq: fat available to burn"];
            if (in.v.W_F >= c->WF_opt) ++br["CalcMEreq: fat at or above optimum"];
            if ((in.lact || in.preg) && in.v.W_F < c->WF_opt)
                ++br["CalcMEreq: pregnant or lactating below optimum fat"];
        }
    }

    {
        // A separate copy is changed, because in must keep its pregnancy requirement for the
        // growth step further down.
        reference::AnimalIn li = in;
        li.v.ME_preg_req = 0;  // the limits are taken before the requirements
        const reference::IntakeLimitsOut r = reference::CalcIntakeLimits(
            li, c->I_Wref(), c->Age(), c->fn_ILact_sf, c->Conc(), c->MR(), c->Forage());
        Compare cmp(tr.routines["animal CalcIntakeLimits"], where);
        cmp("I_an_WPref", c->I_an_WPref(), r.I_an_WPref);
        cmp("I_an_conc_mx", c->I_an_conc_mx, r.I_an_conc_mx);
        cmp("I_an_MR_mx", c->I_an_MR_mx, r.I_an_MR_mx);
        cmp("I_an_frg_mx", c->I_an_frg_mx, r.I_an_frg_mx);
    }

    // The inputs of CalcIntake have to be gathered before RunOneDay. The capacities, for example,
    // are both read and left changed by feeding; taken afterwards they would be the remainder of
    // the day and not its start.
    reference::IntakeIn ii;
    ii.p = c->Params();
    ii.feedMan = c->FeedMan_an();
    ii.feedSupp = c->FeedSupp;
    ii.mature = c->Mature();
    ii.lact = c->Lact();
    ii.SD = c->SD();
    ii.SD_tot = c->SD_tot();
    ii.Wpasture_tot = c->PastureInputs().Wpasture_tot;
    ii.WPasResidual = c->WPasResidual();
    ii.pref_sum = c->pref_sum;
    ii.phi_pas_ME = c->phi_pas_ME;
    ii.dig_pas_tot = c->PastureInputs().dig_pas_tot;
    ii.phi_conc_ME = c->phi_conc_ME;
    ii.phi_MR_ME = c->phi_MR_ME;
    ii.phi_frg_ME = c->phi_frg_ME;
    ii.ME_intake_mx_req = c->Vars().ME_intake_mx_req;
    ii.Intake_milk = c->Intake().Intake_milk;
    ii.I_an_WPref = c->I_an_WPref();
    ii.I_an_conc_mx = c->I_an_conc_mx;
    ii.I_an_MR_mx = c->I_an_MR_mx;
    ii.I_an_frg_mx = c->I_an_frg_mx;
    // Kept from before the day is run, for two uses in the CalcDynamics step: as an input of the C
    // and N balance, and as the scale its near-zero result is judged by.
    const TElArrayS W_start = c->W_start;

    // One call runs intake, growth and the dynamics on the copy. The blocks below only read its
    // results and work out the same parts one by one, each from the model's own inputs to that
    // part where these are still at hand.
    c->RunOneDay();
    const TAnimalIntake& it = c->Intake();

    {
        const reference::IntakeOut r = reference::CalcIntake(ii);
        Compare cmp(tr.routines["animal CalcIntake"], where);
        cmp("I_an_pas", c->I_an_pas, r.I_an_pas);
        cmp("Intake_pas_an_mx", it.Intake_pas_an_mx, r.Intake_pas_an_mx);
        cmp("ME_intake_pas_an", it.ME_intake_pas_an, r.ME_intake_pas_an);
        // The model's arrays count from 1 and those of the transcription from 0, hence k - 1 on
        // the right.
        for (int k = 1; k <= 2; ++k) {
            cmp(L("I_an_conc", k), c->I_an_conc[k], r.I_an_conc[k - 1]);
            cmp(L("I_an_MR", k), c->I_an_MR[k], r.I_an_MR[k - 1]);
            cmp(L("ME_intake_conc_an", k), it.ME_intake_conc_an[k], r.ME_conc[k - 1]);
            cmp(L("ME_intake_MR_an", k), it.ME_intake_MR_an[k], r.ME_MR[k - 1]);
        }
        cmp("I_an_frg", c->I_an_frg, r.I_an_frg);
        cmp("ME_intake_frg_an", it.ME_intake_frg_an, r.ME_frg);
        cmp("I_supp_tot", c->I_supp_tot, r.I_supp_tot);
        cmp.Flag("StopFeeding", c->StopFeeding, r.stopFeeding);
        cmp("Intake_milk", it.Intake_milk, r.Intake_milk);
        // What is still required can be a small remainder, so it is compared relative to the ME
        // requirement that went into the routine.
        cmp("Intake_milk_req", it.Intake_milk_req, r.Intake_milk_req, ii.ME_intake_mx_req);
        cmp("Intake_milk_an C", it.Intake_milk_an[elC], r.milk_an_C);
        cmp("Intake_milk_an N", it.Intake_milk_an[elN], r.milk_an_N);
        cmp("Intake_milk_ha C", it.Intake_milk_ha[elC], r.milk_ha_C);
        cmp("Intake_milk_ha N", it.Intake_milk_ha[elN], r.milk_ha_N);
        cmp("ME_intake_milk_an", it.ME_intake_milk_an, r.ME_intake_milk_an);
        // The same four capacities that went in through ii, now as feeding left them. Comparing
        // them checks what was deducted for each feed as well as what was eaten.
        cmp("I_an_WPref after", c->I_an_WPref(), r.I_an_WPref);
        cmp("I_an_conc_mx after", c->I_an_conc_mx, r.I_an_conc_mx);
        cmp("I_an_MR_mx after", c->I_an_MR_mx, r.I_an_MR_mx);
        cmp("I_an_frg_mx after", c->I_an_frg_mx, r.I_an_frg_mx);
        if (r.stopFeeding) ++br["CalcIntake: feeding stopped at a limit"];
        if (r.I_supp_tot > 0) ++br["CalcIntake: supplements eaten"];
        if (r.I_an_pas > 0) ++br["CalcIntake: pasture eaten"];
        if (ii.SD > 0 && ii.Wpasture_tot <= ii.WPasResidual)
            ++br["CalcIntake: pasture at or below the residual"];
        // Counts days when the animals take practically all pasture above the residual; the factor
        // 0.999 leaves room for rounding. With 0.10 on the paddock and a residual of 0.04, 0.06 is
        // available, and an intake times SD_tot of at least 0.05994 counts.
        if (ii.SD > 0 && ii.Wpasture_tot > ii.WPasResidual && r.I_an_pas > 0 &&
            r.I_an_pas * ii.SD_tot >= (ii.Wpasture_tot - ii.WPasResidual) * 0.999f)
            ++br["CalcIntake: intake limited by the pasture above the residual"];
        if (ii.Intake_milk > 0) ++br["CalcIntake: young fed milk"];
    }

    {
        // Starts from the pasture intake the model arrived at, so this step tests only how that
        // intake is divided over species, leaf and sheath, live and dead. A wrong total is
        // reported under CalcIntake.
        const reference::PastureComponentsOut r = reference::CalcIntakePastureComponents(
            c->PastureInputs(), c->pref_sum, c->SD(), c->I_an_pas, c->ZTOptions().IncludeNutrient);
        Compare cmp(tr.routines["animal CalcIntakePastureComponents"], where);
        for (int e : {elC, elN}) {
            const std::string el = e == elC ? " C" : " N";
            for (int i = 1; i <= kAnimalPastureSpecies; ++i) {
                cmp(L("live_leaf" + el, i), it.Intake_live_leaf_ha[e][i], r.live_leaf[e][i]);
                cmp(L("live_sheath" + el, i), it.Intake_live_sheath_ha[e][i], r.live_sheath[e][i]);
                cmp(L("dead_leaf" + el, i), it.Intake_dead_leaf_ha[e][i], r.dead_leaf[e][i]);
                cmp(L("dead_sheath" + el, i), it.Intake_dead_sheath_ha[e][i], r.dead_sheath[e][i]);
            }
            cmp("Intake_pas_ha" + el, it.Intake_pas_ha[e], r.pas_ha[e]);
            cmp("Intake_pas_an" + el, it.Intake_pas_an[e], r.pas_an[e]);
        }
    }

    // The growth step needs the day's requirements from before the run together with the ME eaten
    // during it. Vars of the copy already hold the weights after growth and can't be used for
    // this.
    reference::AnimalIn gi = in;
    gi.ME_intake_an = it.ME_intake_an;
    reference::GrowOut g;
    bool viaLact = false;
    // A lactating animal goes to GrowLact first, which may decline the day by leaving handled
    // false. Grow then takes over from the same inputs, and the result is booked under Grow.
    if (in.lact && in.includeGrowth) {
        g = reference::GrowLact(gi);
        viaLact = g.handled;
        if (!g.handled) {
            ++br["GrowLact: intake below maintenance, Grow takes the day"];
            g = reference::Grow(gi);
        } else {
            ++br[reference::Fn_FLact(in.p, in.lactDay) < 0 ? "GrowLact: early lactation, fat burnt for milk"
                                                           : "GrowLact: later lactation, fat gained"];
        }
    } else {
        g = reference::Grow(gi);
    }
    if (in.includeGrowth && !viaLact) {
        // A is the energy at hand and R the fixed requirements. With A = 100, R = 80 and sum = 15,
        // the surplus of 20 exceeds optimum growth; with sum = 30 it is shared. With A = 70 and R
        // = 80 an ME_fat_avail of 12 covers the gap (80 <= 82), and one of 5 does not (80 > 75).
        const Single A = gi.ME_intake_an + in.v.ME_P_decay;
        const Single R = in.v.ME_P_maint_req + in.v.ME_travel_req + in.v.ME_preg_req;
        const Single sum = in.v.ME_P_growth_req + in.v.ME_F_growth_opt_req;
        if (A >= R)
            ++br[A - R > sum ? "Grow: surplus beyond optimum growth" : "Grow: growth shared below optimum"];
        else if (R <= A + in.ME_fat_avail)
            ++br["Grow: fat burnt to meet requirements"];
        else
            ++br["Grow: requirements not met (fat exhausted)"];
    }
    {
        // The tally follows the routine that handled the day, so lactating animals that GrowLact
        // declined are found under "animal Grow".
        Compare cmp(tr.routines[viaLact ? "animal GrowLact" : "animal Grow"], where);
        const TAnimalVars& m = c->Vars();
        const Single W = in.v.W;
        cmp("ME_P_maint", m.ME_P_maint, g.v.ME_P_maint);
        cmp("ME_P_growth", m.ME_P_growth, g.v.ME_P_growth);
        cmp("ME_travel", m.ME_travel, g.v.ME_travel);
        cmp("ME_preg", m.ME_preg, g.v.ME_preg);
        // Energy from or to fat, and energy for milk, can be zero or close to it. They are judged
        // against the maintenance requirement, which stands for the size of the energy flows they
        // are worked out from.
        cmp("ME_F", m.ME_F, g.v.ME_F, in.v.ME_P_maint_req);
        cmp("ME_lact", m.ME_lact, g.v.ME_lact, in.v.ME_P_maint_req);
        cmp("ME_P_maint_net", m.ME_P_maint_net, g.v.ME_P_maint_net, m.ME_P_maint);
        cmp("dW_P_net", m.dW_P_net, g.v.dW_P_net, in.v.dW_P_decay);
        cmp("dW_F_net", m.dW_F_net, g.v.dW_F_net, 1e-3 * W);
        cmp("dW_foetus_net", m.dW_foetus_net, g.v.dW_foetus_net);
        cmp("W_P", m.W_P, g.v.W_P);
        cmp("W_F", m.W_F, g.v.W_F);
        cmp("W_H", m.W_H, g.v.W_H);
        cmp("W", m.W, g.v.W);
        cmp("W_foetus", m.W_foetus, g.v.W_foetus);
        // Pregnancy is an output of growth as well as an input, and the transcription's answer is
        // what the CalcDynamics step below receives.
        cmp.Flag("pregnant after", c->Preg(), g.preg);
    }

    {
        reference::DynamicsIn di;
        di.p = c->Params();
        di.v = c->Vars();
        // The rest of di.v is the model's state after the day, but its milk may already have been
        // lowered by CalcDynamics. The milk from the growth step is therefore put back, so the
        // transcription has to make that correction itself.
        di.v.Milk = g.v.Milk;
        di.v.Milk_solids = g.v.Milk_solids;
        di.intake = it;
        di.W_start = W_start;
        di.preg = g.preg;
        di.lact = c->Lact();
        di.includeNutrient = c->ZTOptions().IncludeNutrient;
        di.ECH4_pas = c->ECH4_coeff_pas;
        di.ECH4_conc = c->ECH4_coeff_conc;
        di.ECH4_MR = c->ECH4_coeff_MR;
        di.ECH4_frg = c->ECH4_coeff_frg;
        const reference::DynamicsOut r = reference::CalcDynamics(di);
        Compare cmp(tr.routines["animal CalcDynamics"], where);
        const TAnimalOutputs& o = c->Outputs();
        const Single intakeC = it.Intake_tot_an[elC], intakeN = it.Intake_tot_an[elN];
        cmp("Nu_dung C", o.Nu_dung[elC], r.out.Nu_dung[elC]);
        cmp("Nu_dung N", o.Nu_dung[elN], r.out.Nu_dung[elN]);
        // Urine N and the respired C are judged against the day's intake of the same element. With
        // an N intake of 0.5 the allowed difference is 1e-6, however little N is left for urine.
        cmp("Nu_urine N", o.Nu_urine[elN], r.out.Nu_urine[elN], intakeN);
        cmp("Resp_C", o.Resp_C, r.out.Resp_C, intakeC);
        cmp("Resp_CH4", o.Resp_CH4, r.out.Resp_CH4);
        cmp("Resp_CO2", o.Resp_CO2, r.out.Resp_CO2, intakeC);
        cmp("Milk", c->Vars().Milk, r.Milk);
        cmp("Milk_solids", c->Vars().Milk_solids, r.Milk_solids);
        // The balance is expected near zero, where a relative comparison with itself would mean
        // nothing. The content at the start of the day gives the scale: 20 allows 4e-5.
        cmp("Balance C", c->Vars().Balance[elC], r.Balance[elC], W_start[elC]);
        cmp("Balance N", c->Vars().Balance[elN], r.Balance[elN], W_start[elN]);
        // The two shares add up to the whole N intake, so the first test asks whether dung holds
        // more N than was eaten. The second catches days when the transcription lowered the milk
        // below what growth gave.
        if (0.85f * intakeN - r.out.Nu_dung[elN] + 0.15f * intakeN < 0 || r.Milk < g.v.Milk)
            ++br["CalcDynamics: urine N negative, milk lowered"];
    }
}

// ---------------------------------------------------------------------------------------------
// Soil nutrients

reference::NuState StateOf(const TQXnutrient& n) {
    // Gives the transcription its own copy of the soil's state, so that running it leaves the
    // model untouched. The temperature, water and urine depth factors are taken over from the
    // model; the first two are checked separately under "nutrient SetEnv factors".
    reference::NuState s;
    s.v = n.Vars();
    s.p = n.Params();
    s.soil = n.SoilParams();
    s.env = n.Env();
    s.elActive = n.ZTOptions().ElActive;
    s.includeNutrient = n.ZTOptions().IncludeNutrient;
    s.includeSoilWater = n.ZTOptions().IncludeSoilWater;
    s.includePatches = n.ZTOptions().IncludePatches;
    s.includeInorg = n.IncludeInorg();
    s.bulkNuApp = n.BulkNuApp();
    s.p_mx = n.p_mx();
    s.soil_sf = n.Soil_sf();
    s.f_Temp = n.f_Temp();
    s.f_WaterL = n.f_WaterL();
    s.d2L_urine = n.d2L_urine();
    return s;
}

// Every state variable and flux a daily routine writes (the derived totals and concentrations
// are left to the pool totals).
void CompareNuVars(Compare& cmp, const TNuVars& m, const TNuVars& r, const TNuVars& before, int layers) {
    // The last argument is the value before the step and serves as scale. A pool that falls from
    // 10 to nearly nothing is judged against 10: 1e-6 against 3e-6 differs by 2e-6, well within
    // the 2e-5 allowed. Where 0 is passed, the values are judged by their own size.
    auto c = [&](const std::string& f, Single mv, Single rv, Single bv) { cmp(f, mv, rv, bv); };
    const char* el[] = {" C", " N"};
    // Carbon and nitrogen only. The order of the names in el relies on elC and elN being the
    // indices 0 and 1.
    for (int e : {elC, elN}) {
        c(std::string("WLitter") + el[e], m.WLitter[e], r.WLitter[e], before.WLitter[e]);
        c(std::string("WDung") + el[e], m.WDung[e], r.WDung[e], before.WDung[e]);
        c(std::string("Wsh_in") + el[e], m.Wsh_in[e], r.Wsh_in[e], before.Wsh_in[e]);
        c(std::string("Dung_in") + el[e], m.Dung_in[e], r.Dung_in[e], before.Dung_in[e]);
        c(std::string("Urine_in") + el[e], m.Urine_in[e], r.Urine_in[e], before.Urine_in[e]);
        c(std::string("FertApp") + el[e], m.FertApp[e], r.FertApp[e], before.FertApp[e]);
        c(std::string("TotInputs") + el[e], m.TotInputs[e], r.TotInputs[e], before.TotInputs[e]);
        c(std::string("TotOutputs") + el[e], m.TotOutputs[e], r.TotOutputs[e], before.TotOutputs[e]);
        for (int pool : {Fast, Slow, Inert})
            for (int k = 1; k <= layers; ++k)
                c(L(std::string("WOrg pool ") + std::to_string(pool) + el[e], k), m.WOrg[pool][e][k],
                  r.WOrg[pool][e][k], before.WOrg[pool][e][k]);
        for (int k = 1; k <= layers; ++k)
            c(L(std::string("Wr_in") + el[e], k), m.Wr_in[e][k], r.Wr_in[e][k], before.Wr_in[e][k]);
    }
    c("kLitter", m.kLitter, r.kLitter, 0);
    c("fa_patch", m.fa_patch, r.fa_patch, 0);
    c("Cresp_litter", m.Cresp_litter, r.Cresp_litter, 0);
    c("Cresp_dung", m.Cresp_dung, r.Cresp_dung, 0);
    c("Cresp_soil", m.Cresp_soil, r.Cresp_soil, 0);
    c("Cresp_tot", m.Cresp_tot, r.Cresp_tot, 0);
    c("VolatFert", m.VolatFert, r.VolatFert, 0);
    c("VolatUrine", m.VolatUrine, r.VolatUrine, 0);
    // Net mineralisation is the small difference between the N the decomposers release and the N
    // their growth needs: it is compared relative to the N decomposed, an upper bound of both.
    Single grossTot = 0;
    TLayerArrayS gross{};
    for (int k = 1; k <= layers; ++k) {
        // Rates and pools are those from before the step. A fast pool of 5 at rate 0.02 and a slow
        // one of 100 at 0.001 release 0.1 each, so gross is 0.2 for the layer, and net
        // mineralisation may differ by 4e-7.
        gross[k] = before.kF[k] * before.WOrg[Fast][elN][k] + before.kS[k] * before.WOrg[Slow][elN][k];
        grossTot += gross[k];
    }
    c("WInorg_mnz_tot N", m.WInorg_mnz_tot[elN], r.WInorg_mnz_tot[elN],
      std::max(std::fabs(before.WInorg_mnz_tot[elN]), grossTot));
    for (int k = 1; k <= layers; ++k) {
        c(L("kF", k), m.kF[k], r.kF[k], 0);
        c(L("kS", k), m.kS[k], r.kS[k], 0);
        c(L("Cresp", k), m.Cresp[k], r.Cresp[k], 0);
        c(L("WInorg_mnz N", k), m.WInorg_mnz[elN][k], r.WInorg_mnz[elN][k], gross[k]);
    }
    // Both classes are compared even when urine patches are off, so a routine that wrongly touches
    // the second class is noticed.
    for (int cls = 1; cls <= 2; ++cls) {
        const std::string cl = " class " + std::to_string(cls);
        c("Nmnz_30" + cl, m.Nmnz_30[cls], r.Nmnz_30[cls], std::max(std::fabs(before.Nmnz_30[cls]), grossTot));
        c("SoilDeNitrN2O" + cl, m.SoilDeNitrN2O[cls], r.SoilDeNitrN2O[cls], before.SoilDeNitrN2O[cls]);
        // N2 is what denitrification leaves after its N2O share, a difference that cancels where
        // nearly all of it is N2O: judged against the day's N2 and N2O together.
        c("SoilDeNitrN2" + cl, m.SoilDeNitrN2[cls], r.SoilDeNitrN2[cls],
          std::max(before.SoilDeNitrN2[cls], m.SoilDeNitrN2[cls] + m.SoilDeNitrN2O[cls]));
        c("VolatSoil" + cl, m.VolatSoil[cls], r.VolatSoil[cls], 0);
        for (int cs : {csNO3, csNH4})
            for (int k = 1; k <= layers; ++k)
                c(L(std::string(cs == csNO3 ? "NO3" : "NH4") + cl, k), m.WInorg[cls][cs][k],
                  r.WInorg[cls][cs][k], before.WInorg[cls][cs][k]);
    }
}

// Runs one routine on the model's copy and on the transcription from the same state.
void Step(Trace& tr, TQXnutrient& c, const std::string& routine, const std::string& where,
          const std::function<void(TQXnutrient&)>& model,
          const std::function<void(reference::NuState&)>& ref) {
    // The state is read before either side runs, as the model changes c in place. c then carries
    // the model's result into the next step, which keeps small differences from adding up over the
    // sequence.
    reference::NuState s = StateOf(c);
    const TNuVars before = s.v;
    // The branch record is global and cleared for each step. Callers must read it directly after
    // the Step it belongs to, because the next one wipes it.
    reference::g_nuBranches = {};
    ref(s);
    model(c);
    Compare cmp(tr.routines["nutrient " + routine], where);
    CompareNuVars(cmp, c.Vars(), s.v, before, c.SoilParams().NoSoilLayers);
}

// Replays the routines of a soil's day on one working copy, each from the state the one before it
// left: patches, excreta, fertiliser, uptake, plant inputs, litter, dung, organic matter, then
// nitrification and denitrification. excreta may be null, or hold no animals, and the excreta step
// is then left out. The soil n itself is not changed.
void TraceNutrient(Trace& tr, const TQXnutrient& n, const TNuAnimalInputs* excreta,
                   const std::string& where) {
    TQXnutrient c(n.NutrientType());
    // The settings are handed over after Assign, with SetEnv following SetParams, because the
    // temperature and water factors compared below depend on both parameters and environment.
    c.Assign(&n);
    c.SetBulkNuApp(n.BulkNuApp());
    c.SetIncludeInorg(n.IncludeInorg());
    c.SetParams(n.Params());
    c.SetEnv(n.Env());
    auto& br = tr.branches;
    const int layers = c.SoilParams().NoSoilLayers;
    {
        Compare cmp(tr.routines["nutrient SetEnv factors"], where);
        cmp("f_Temp", c.f_Temp(), reference::NuFnTemp(c.Params(), c.Env().AirTemp));
        for (int k = 1; k <= layers; ++k) {
            cmp(L("f_WaterL", k), c.f_WaterL()[k], reference::NuFnWater(c.Params(), c.Env(), k));
            // The urine depth is compared with that of the original soil and not with a
            // transcription, so this shows that the copy reproduces it.
            cmp(L("d2L_urine", k), c.d2L_urine()[k], n.d2L_urine()[k]);
        }
        ++br[c.f_WaterL()[1] < 1 ? "nutrient: top layer drier than the water-factor midpoint"
                                 : "nutrient: top layer moist"];
        if (c.f_Temp() <= 0) ++br["nutrient: too cold to decompose"];
        ++br[c.p_mx() == 2 ? "nutrient: urine patches on" : "nutrient: urine patches off"];
    }
    const bool patches = c.p_mx() == 2;
    // Decay needs an existing patch area. On a farm with patches switched on, days with none left
    // are passed over.
    if (patches && c.Vars().fa_patch > 0) {
        ++br["DecayPatches: patch area shrinks"];
        Step(
            tr, c, "DecayPatches", where, [](TQXnutrient& m) { m.DecayPatches(); },
            [](reference::NuState& s) { reference::DecayPatches(s); });
    }
    if (excreta != nullptr && excreta->an_ha > 0) {
        const TNuEnv& e = c.Env();
        ++br[e.ET > e.Rain + e.Irrig ? "SetAnimalInputs: urine volatilises"
                                     : "SetAnimalInputs: wet day, no volatilisation"];
        if (patches && c.Vars().fa_patch > 0) ++br["SetAnimalInputs: patches grow"];
        const TNuAnimalInputs in = *excreta;
        if (patches) {
            // The first urination on soil without patches, from the same state.
            TQXnutrient first(n.NutrientType());
            // Copied from c and not from n, so that this variant starts after the patches have
            // decayed, like the main sequence. Its result is dropped, and c goes on without it.
            first.Assign(&c);
            first.SetBulkNuApp(c.BulkNuApp());
            first.SetIncludeInorg(c.IncludeInorg());
            first.SetParams(c.Params());
            first.SetEnv(c.Env());
            TNuVars v = first.Vars();
            // Without patch area the second class has no soil of its own, so it is given the
            // mineral N of the first. Leftover patch N would make this a state with urine already
            // in it.
            v.fa_patch = 0;
            v.WInorg[2] = v.WInorg[1];
            first.SetVars(v);
            ++br["SetAnimalInputs: first patch"];
            Step(
                tr, first, "SetAnimalInputs", where + " (no patches yet)",
                [&](TQXnutrient& m) { m.SetAnimalInputs(in); },
                [&](reference::NuState& s) { reference::SetAnimalInputs(s, in); });
        }
        Step(
            tr, c, "SetAnimalInputs", where, [&](TQXnutrient& m) { m.SetAnimalInputs(in); },
            [&](reference::NuState& s) { reference::SetAnimalInputs(s, in); });
    }
    {
        TCSArrayS fert{};
        // Two different amounts, so a routine that exchanged nitrate and ammonium would give
        // different pools.
        fert[csNO3] = 0.001f;
        fert[csNH4] = 0.002f;
        Step(
            tr, c, "ApplyFert", where, [&](TQXnutrient& m) { m.ApplyFert(fert); },
            [&](reference::NuState& s) { reference::ApplyFert(s, fert); });
        if (patches) {
            // A second application of the day, to the bulk soil only.
            TQXnutrient bulk(n.NutrientType());
            // Taken after c has received its first application, so a loss by volatilisation may
            // already be on the day's account. The copy is used for this check only, and c is not
            // fertilised twice.
            bulk.Assign(&c);
            bulk.SetBulkNuApp(true);
            bulk.SetIncludeInorg(c.IncludeInorg());
            bulk.SetParams(c.Params());
            bulk.SetEnv(c.Env());
            if (bulk.Vars().VolatFert > 0) ++br["ApplyFert: to the bulk soil after an earlier loss"];
            Step(
                tr, bulk, "ApplyFert", where + " (bulk soil only)",
                [&](TQXnutrient& m) { m.ApplyFert(fert); },
                [&](reference::NuState& s) { reference::ApplyFert(s, fert); });
        }
    }
    {
        // The plants take 1 % of each store, so 0.5 gives an uptake of 0.005. A store below zero
        // gives no uptake, where a plain product would hand mineral N back to the soil.
        TCSPatchLayerArrayS up{};
        for (int cls = 1; cls <= 2; ++cls)
            for (int cs : {csNO3, csNH4})
                for (int k = 1; k <= layers; ++k)
                    up[cls][cs][k] = 0.01f * std::max(0.0f, c.Vars().WInorg[cls][cs][k]);
        Step(
            tr, c, "RemovePlantUptake", where, [&](TQXnutrient& m) { m.RemovePlantUptake(up); },
            [&](reference::NuState& s) { reference::RemovePlantUptake(s, up); });
    }
    {
        // Today's litter and roots from the plants, handed in again from a fresh day's accounts.
        TNuPlantInputs pin;
        // The amounts come from n, the soil after its day. c was copied from it and so already
        // holds them; leaving Wsh_in and Wr_in in place would start this step from accounts that
        // are already filled.
        pin.plWsh_in = n.Vars().Wsh_in;
        pin.plWr_in = n.Vars().Wr_in;
        pin.dig_Wsh_in = 0.45f;
        pin.dig_Wr_in = 0.35f;
        TNuVars v = c.Vars();
        v.Wsh_in = TElArrayS{};
        v.Wr_in = TElLayerArrayS{};
        c.SetVars(v);
        if (pin.plWsh_in[elC] > 0) ++br["SetPlantInputs: litter received"];
        Step(
            tr, c, "SetPlantInputs", where, [&](TQXnutrient& m) { m.SetPlantInputs(pin); },
            [&](reference::NuState& s) { reference::SetPlantInputs(s, pin); });
    }
    Step(
        tr, c, "LitterToSoil", where, [](TQXnutrient& m) { m.LitterToSoil(); },
        [](reference::NuState& s) { reference::LitterToSoil(s); });
    // Read straight after its own Step, before DungToSoil clears the record.
    if (reference::g_nuBranches.litterDecomposes) ++br["LitterToSoil: litter decomposes"];
    Step(
        tr, c, "DungToSoil", where, [](TQXnutrient& m) { m.DungToSoil(); },
        [](reference::NuState& s) { reference::DungToSoil(s); });
    if (reference::g_nuBranches.dungDecomposes) ++br["DungToSoil: dung decomposes"];
    Step(
        tr, c, "DecomposeSOM", where, [](TQXnutrient& m) { m.DecomposeSOM(); },
        [](reference::NuState& s) { reference::DecomposeSOM(s); });
    {
        const reference::NuBranches& b = reference::g_nuBranches;
        // These counters add layers and not calls: a soil with six layers can raise the two
        // together by six in one call.
        br["DecomposeSOM: layers immobilising"] += b.immobilisingLayers;
        br["DecomposeSOM: layers mineralising"] += b.mineralisingLayers;
    }
    Step(
        tr, c, "NitrifDenitrif", where, [](TQXnutrient& m) { m.NitrifDenitrif(); },
        [](reference::NuState& s) { reference::NitrifDenitrif(s); });
    {
        const reference::NuBranches& b = reference::g_nuBranches;
        br["NitrifDenitrif: nitrification limited by NH4"] += b.nitrifCapped;
        br["NitrifDenitrif: layers denitrifying"] += b.denitrifying;
        br["NitrifDenitrif: N2O share between 0 and 1"] += b.n2oShareBetween;
        if (b.soilVolatilises) ++br["NitrifDenitrif: NH3 volatilised from the soil"];
    }
}

// ---------------------------------------------------------------------------------------------
// Farms

struct FarmCase {
    // Also the key under which sampled days are counted, and the first word of every place named
    // in a mismatch, so it should be unique among the cases.
    std::string name;
    FarmKind kind;
    bool patches;
    int years;
    // Spacing in days of the costly replays of animals and soils. The grazing and cutting
    // decisions are compared on every day they apply to, whatever this value is.
    int sampleEvery;
    // Changes the farm before Init, so that initial state and settings agree. May be null for a
    // farm used as it is.
    std::function<void(TQXsim&)> tweak;
};

// Paddocks that are not in use keep mass 0, so callers have to pass the implemented flags along to
// tell them from bare ones.
reference::PdkMasses MassesOf(const TQXsim& sim) {
    reference::PdkMasses m{};
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (sim.GetImplementPaddock(p)) m[p] = sim.PdkMass(p);
    return m;
}

// Runs one farm day by day. The state that decisions depend on is saved, the model takes its step,
// and the decisions are worked out again from the saved state. On sampled days the animals and
// soils are then replayed on copies, so that tracing does not alter the run.
void RunCase(Trace& tr, const FarmCase& fc) {
    auto sim = record_test::MakeFarm(fc.kind, fc.years, fc.patches);
    if (fc.tweak) fc.tweak(*sim);
    // A farm on a single paddock gets just that one switched on, so the loops over implemented
    // paddocks below do not visit soils that play no part.
    if (sim->Single_pdk_sim()) {
        for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, false);
        sim->SetImplementPaddock(sim->FSingle_pdk, true);
    }
    sim->Init();
    const int core = sim->Core();
    int dayNo = 0;
    // Both end dates are included. dayNo starts at 0, so the first day of each farm is a sampled
    // one.
    for (TDateTime day = sim->FDates.dt_start; day <= sim->FDates.dt_end; day += 1, ++dayNo) {
        // What the grazing rules see at the start of the day.
        const reference::PdkMasses massBefore = MassesOf(*sim);
        // The step overwrites all of these. Working the decisions out from values read afterwards
        // would test them against their own outcome.
        const int curBefore = sim->MP_CurrentGrazePdk();
        const int daysOnBefore = sim->MP_DaysOnPdk();
        const int phaseBefore = sim->MP_phase();
        const std::int64_t herdBefore = sim->an_no_tot();
        const TPdkArrayB allocatedBefore = sim->AllocateToCut;
        const bool onBefore = sim->AnimalsOnPdk[sim->FSingle_pdk];
        const int nBefore = sim->GetNoAnimals(core, 1);
        const Single digBefore = sim->Paddocks[sim->FSingle_pdk]->Vars().Dig_tot[0];
        const TPdkArrayI cutDaysBefore = sim->CutAllocateDays;

        simtest::Step(*sim, day);
        const rtl::DateParts dp = rtl::DecodeDate(day);
        const std::string where = fc.name + " " + std::to_string(dp.year) + "-" + std::to_string(dp.month) +
                                  "-" + std::to_string(dp.day);

        // Days on which the herd arrives, leaves or changes phase are passed over: the paddock and
        // day count saved in the morning would then belong to a different situation from the rules
        // read after the step.
        if (sim->ManOption() == 2 && herdBefore > 0 && sim->an_no_tot() > 0 &&
            sim->MP_phase() == phaseBefore) {
            reference::RotationIn ri;
            ri.simDay = sim->SimDay();
            ri.cur = curBefore;
            ri.daysOnPdk = daysOnBefore;
            ri.holdingPdk = sim->MP_HoldingPdk();
            ri.mass = massBefore;
            for (int p = 1; p <= kMaxPaddocks; ++p) ri.implemented[p] = sim->GetImplementPaddock(p);
            // The transcription sorts the paddocks itself from the morning's masses. The grazing
            // decision is therefore tested together with the order it rests on.
            ri.order = reference::SortPdkOrder(massBefore, ri.implemented, allocatedBefore);
            const TMP_GrazeParams& g = sim->MP_GrazeParams();
            reference::RotationOut r;
            // Stays empty for grazing options other than 0 and 3, which are then not compared.
            std::string rule;
            if (g.MP_GrazeOption == 0) {
                r = reference::MPgrazeFixedTime(ri, g.MP_GrazeParams_FixedTime);
                rule = "grazing MPgraze_FixedTime";
            } else if (g.MP_GrazeOption == 3) {
                r = reference::MPgrazeWt(ri, g.MP_GrazeParams_Wt);
                rule = "grazing MPgraze_Wt";
            }
            if (!rule.empty()) {
                Compare cmp(tr.routines[rule], where);
                cmp("MP_CurrentGrazePdk", sim->MP_CurrentGrazePdk(), r.cur);
                if (g.MP_GrazeOption == 0) cmp("MP_DaysOnPdk", sim->MP_DaysOnPdk(), r.daysOnPdk);
                if (r.moved) {
                    ++tr.branches[rule + ": move"];
                    if (r.cur == ri.holdingPdk && g.MP_GrazeOption == 3)
                        ++tr.branches[rule + ": to the holding paddock"];
                } else {
                    ++tr.branches[rule + ": stay"];
                }
            }
        }
        if (sim->ManOption() == 0) {
            const bool r = reference::SPCutDay(sim->SP_CutParams(), day);
            Compare cmp(tr.routines["cutting single paddock"], where);
            cmp.Flag("cut", sim->RotationReleaseCut[sim->FSingle_pdk], r);
            if (r) ++tr.branches["cutting single paddock: cut"];
        }
        if (sim->ManOption() == 2) {
            const TMP_CutParams& cp = sim->MP_CutParams();
            // The date window counts only when ApplydtRange is set; without it cutting is allowed
            // all year, provided Implement is on.
            const bool allowed =
                cp.Implement &&
                (!cp.ApplydtRange || InDateWindow(cp.dy_start, cp.mn_start, cp.dy_end, cp.mn_end, day));
            for (int p = 1; p <= kMaxPaddocks; ++p) {
                // Skips paddocks that are out of use or excluded from cutting, so their cut flags
                // are not compared.
                if (!sim->GetImplementPaddock(p) || !cp.ImplementCut_pdk[p]) continue;
                const bool cut = sim->RotationReleaseCut[p];
                reference::RotationCutIn ci;
                ci.allowed = allowed;
                ci.grazedToday = p == sim->MP_CurrentGrazePdk() && sim->an_no_tot() > 0;
                // A paddock cut today held its cut yield above what it holds now.
                ci.mass = sim->PdkMass(p) + (cut ? sim->Paddocks[p]->CutYield()[elC] : 0.0f);
                // The decision was taken on the uncut mass. A paddock left at 0.04 after a yield
                // of 0.04 stood at 0.08, which reaches a cutting mass of 0.075, whereas the 0.04
                // alone would suggest no cut.
                ci.allocated = allocatedBefore[p];
                // A paddock that was already shut up has today added to its count before the rule
                // is applied: 3 days yesterday are tested as 4. One that is not yet shut up keeps
                // its count.
                ci.allocatedDays = cutDaysBefore[p] + (allocatedBefore[p] ? 1 : 0);
                const reference::RotationCutOut r = reference::RotationCut(ci, cp);
                Compare cmp(tr.routines["cutting rotation by mass and days"],
                            where + " paddock " + std::to_string(p));
                cmp.Flag("cut", cut, r.cut);
                cmp.Flag("AllocateToCut", sim->AllocateToCut[p], r.allocated);
                cmp("CutAllocateDays", sim->CutAllocateDays[p], r.allocatedDays);
                if (r.cut)
                    ++tr.branches[ci.mass >= cp.Wcut ? "rotation cutting: cut at the cutting mass"
                                                     : "rotation cutting: cut after the days allowed"];
                else if (r.allocated)
                    ++tr.branches["rotation cutting: paddock shut up for cutting"];
                if (ci.grazedToday) ++tr.branches["rotation cutting: grazed paddock left alone"];
            }
        }
        if (sim->ManOption() == 1 && sim->SP_GrazeParams().SP_GrazeOption == 0) {
            // The rule has a memory: whether animals are on the paddock now depends on whether
            // they were there before, so the state of the morning goes in along with the mass.
            const bool r = reference::SetStockingOn(onBefore, massBefore[sim->FSingle_pdk],
                                                    sim->SP_GrazeParams().SP_GrazeParams_SS);
            Compare cmp(tr.routines["grazing set stocking"], where);
            cmp.Flag("AnimalsOnPdk", sim->AnimalsOnPdk[sim->FSingle_pdk], r);
            if (onBefore != r) ++tr.branches[r ? "set stocking: restocked" : "set stocking: destocked"];
        }
        if (sim->ManOption() == 1 && sim->SP_GrazeParams().SP_GrazeOption == 1) {
            const TSP_GrazeParams_VSS& vss = sim->SP_GrazeParams().SP_GrazeParams_VSS;
            // Compared on decision days only. On other days the stock number is not up for review,
            // and a comparison would just fill the tally with agreement.
            if (reference::VssDecisionDay(sim->SimDay(), sim->SimMonth(), sim->SimLastDayOfMonth(), vss)) {
                const TQXPaddock& pdk = *sim->Paddocks[sim->FSingle_pdk];
                const reference::VssOut r = reference::VssDensity(massBefore[sim->FSingle_pdk], digBefore,
                                                                  sim->Animals[1]->MEintakeMature_req(),
                                                                  pdk.Params().area, vss, nBefore);
                Compare cmp(tr.routines["grazing variable set stocking"], where);
                cmp("animals", sim->GetNoAnimals(core, 1), r.N);
                cmp("SD", sim->Animals[1]->SD(), r.SD);
                ++tr.branches[r.numberChanged ? "variable set stocking: animals recounted"
                                              : "variable set stocking: no pasture above the residual"];
            }
        }

        if (sim->AnimalSim() && sim->ZTOptions().IncludeNutrient &&
            (sim->ManOption() == 1 || sim->ManOption() == 2)) {
            // The dung the day's grazing left on each paddock, as the soil received it.
            RArray<double, 1, kMaxPaddocks> dungC{}, dungN{};
            for (int s = 1; s <= kAnimalSystems; ++s) {
                if (!sim->GetImplementAnimalSysNo(core, s) || sim->GetNoAnimals(core, s) <= 0) continue;
                const TQXanimal& a = *sim->Animals[s];
                if (a.SD() <= 0) continue;
                // Under set stocking there is one paddock. In a rotation a system that is off the
                // grazed paddock leaves its dung on the holding paddock.
                const int p = sim->ManOption() == 1 ? sim->FSingle_pdk
                              : a.OnPdk()           ? sim->MP_CurrentGrazePdk()
                                                    : sim->MP_HoldingPdk();
                // Each system's own density on the paddock it is on (one system per mob here,
                // or set stocking, where share × SD is the system's own density).
                const Single sd = static_cast<Single>(sim->GetNoAnimals(core, s) /
                                                      static_cast<double>(sim->Paddocks[p]->Params().area));
                const TNuAnimalInputs in = reference::ReturnExcreta(
                    1, sd, a.Outputs(), sim->NuRemoved(), a.Params().Urine_area, a.Params().Urine_events);
                // Summed over the systems on the paddock. An an_ha of 15 and 2 units of dung C per
                // animal add 15 * 1e-4 * 2 = 0.003.
                dungC[p] += in.an_ha * 1e-4 * in.anDung_in[elC];
                dungN[p] += in.an_ha * 1e-4 * in.anDung_in[elN];
            }
            // Paddocks without animals are compared as well, with an expected 0. Dung that lands
            // on the wrong paddock thus fails in two places.
            for (int p = 1; p <= kMaxPaddocks; ++p) {
                if (!sim->GetImplementPaddock(p)) continue;
                const TNuVars& nv = sim->Paddocks[p]->Nutrient().Vars();
                Compare cmp(tr.routines["grazing ReturnExcreta (dung reaching the soil)"],
                            where + " paddock " + std::to_string(p));
                cmp("Dung_in C", nv.Dung_in[elC], dungC[p]);
                cmp("Dung_in N", nv.Dung_in[elN], dungN[p]);
                if (dungC[p] > 0) ++tr.branches["ReturnExcreta: dung on the paddock"];
            }
        }

        // Everything below runs on sampled days only: with sampleEvery 3 these are dayNo 0, 3, 6
        // and so on. Checks that must see every day belong above this line.
        if (dayNo % fc.sampleEvery != 0) continue;
        ++tr.farms[fc.name];

        if (sim->ManOption() == 2) {
            // The extra sort overwrites the order the farm works with. It is put back afterwards
            // so that the next day runs as if nothing had been traced.
            const TPdkArrayI kept = sim->pdk_order;
            sim->SortPdkOrder();
            TPdkArrayB implemented{};
            for (int p = 1; p <= kMaxPaddocks; ++p) implemented[p] = sim->GetImplementPaddock(p);
            // Both sides sort on the state at the end of the day, unlike the grazing decision
            // above, which uses the morning's masses.
            const reference::PdkOrder r =
                reference::SortPdkOrder(MassesOf(*sim), implemented, sim->AllocateToCut);
            Compare cmp(tr.routines["grazing SortPdkOrder"], where);
            for (int i = 1; i <= kMaxPaddocks; ++i) cmp(L("pdk_order", i), sim->pdk_order[i], r[i]);
            sim->pdk_order = kept;
        }

        // Animals: each system with animals; the excreta of the first on a paddock go to that
        // paddock's soil below.
        std::map<int, TNuAnimalInputs> excreta;
        for (int s = 1; s <= kAnimalSystems; ++s) {
            if (!sim->GetImplementAnimalSysNo(core, s) || sim->GetNoAnimals(core, s) <= 0) continue;
            const TQXanimal& a = *sim->Animals[s];
            TraceAnimal(tr, a, where + " system " + std::to_string(s));
            const TAnimalParams& ap = a.Params();
            if (a.Lact() && a.IncludeGrowth() && a.fn_FLact(a.LactDay()) < 0) {
                // A lean animal in early lactation: less fat above its minimum than a day's
                // mobilisation would take.
                TraceAnimal(tr, a, where + " system " + std::to_string(s) + " (lean)", [&](TQXanimal& an) {
                    TAnimalVars& v = an.Vars();
                    // Leaves 30 % of the fat that a day of early lactation would draw at most.
                    // fn_FLact is negative here, as the condition above demands, so the minus sign
                    // makes spare positive.
                    const Single spare = 0.3f * ap.dWfd_lact_mx * -a.fn_FLact(a.LactDay());
                    // Solves W_F = fFmn * (lean + W_F) + spare for W_F, since the fat counts in
                    // the weight its own minimum is taken from. With fFmn 0.1, lean parts of 450
                    // and spare 0.9, W_F = 45.9 / 0.9 = 51; the total is 501, the minimum 50.1 and
                    // the fat above it 0.9.
                    v.W_F = (ap.fFmn * (v.W_P + v.W_H + v.W_foetus) + spare) / (1 - ap.fFmn);
                    // The total has to be summed again after the fat is changed, because
                    // requirements and scales read W and not its parts.
                    v.W = v.W_P + v.W_F + v.W_H + v.W_foetus;
                });
                ++tr.branches["GrowLact: lean animal, early lactation (altered state)"];
            }
            if (a.Mature() && a.Lact() && sim->ManOption() == 2) {
                // Concentrate fed to the full capacity before pasture.
                TraceAnimal(tr, a, where + " system " + std::to_string(s) + " (concentrate first)",
                            [](TQXanimal& an) {
                                TFeedMan_an f = an.FeedMan_Lact();
                                f.Conc_an_mn = 50;
                                // The order is emptied before two entries are set, so no other
                                // feed is offered in this replay. Positions count from 1.
                                f.FeedOrder = {};
                                f.FeedOrder[1] = fsConcMin;
                                f.FeedOrder[2] = fsPasture;
                                an.SetFeedMan_Lact(f);
                            });
                ++tr.branches["CalcIntake: concentrate to capacity before pasture (altered state)"];
            }
            if (a.SD() > 0 && a.OnPdk()) {
                const int p = sim->ManOption() == 2 ? sim->MP_CurrentGrazePdk() : sim->FSingle_pdk;
                // The first system found on a paddock supplies the excreta for the soil replay,
                // and later ones are passed over. The replay needs realistic inputs, not the
                // paddock's full total.
                if (excreta.count(p) == 0) {
                    TNuAnimalInputs in;
                    in.an_ha = a.SD();
                    for (int e = elC; e <= elK; ++e) {
                        // The share removed from the paddock does not reach the soil: with 0.2
                        // removed, 5 units of dung become 4.
                        in.anDung_in[e] = (1 - sim->NuRemoved()) * a.Outputs().Nu_dung[e];
                        in.anUrine_in[e] = (1 - sim->NuRemoved()) * a.Outputs().Nu_urine[e];
                    }
                    in.anUrine_area = a.Params().Urine_area;
                    in.anUrine_events = static_cast<Single>(a.Params().Urine_events);
                    excreta[p] = in;
                }
            }
        }
        for (int p = 1; p <= kMaxPaddocks; ++p) {
            if (!sim->GetImplementPaddock(p)) continue;
            const auto found = excreta.find(p);
            // A paddock without entry gets a null pointer, so its soil is still replayed but
            // without the excreta step.
            TraceNutrient(tr, sim->Paddocks[p]->Nutrient(), found == excreta.end() ? nullptr : &found->second,
                          where + " paddock " + std::to_string(p));
        }
    }
}

// The canned farms, chosen so that together they reach the branches the Expect functions ask for.
// The values after the kind are patches, years, days between samples and the change made before
// Init. Shortening or dropping a farm can leave a branch or a minimum number of calls unreached.
std::vector<FarmCase> Cases() {
    std::vector<FarmCase> c;
    c.push_back({"CuttingTrial", FarmKind::CuttingTrial, false, 3, 3, nullptr});
    c.push_back({"SetStockedSheep+patches", FarmKind::SetStockedSheep, true, 3, 3, nullptr});
    c.push_back({"DairyRotation", FarmKind::DairyRotation, false, 2, 3, nullptr});
    c.push_back({"DairyRotationByMass+patches", FarmKind::DairyRotation, true, 2, 4, [](TQXsim& sim) {
                     // The parameters are fetched as a copy, changed and stored again; without the
                     // final set call the farm would keep its old rule. Option 3 is the one
                     // RunCase compares with MPgrazeWt.
                     TMP_GrazeParams g = sim.GetMP_GrazeParams_array(1);
                     g.MP_GrazeOption = 3;
                     g.MP_GrazeParams_Wt.Wpas_graze = 0.09f;
                     g.MP_GrazeParams_Wt.Wpas_moveon = 0.06f;
                     g.MP_GrazeParams_Wt.Wpas_crit = 0.05f;
                     g.MP_GrazeParams_Wt.ChaseFeed = true;
                     sim.SetMP_GrazeParams_array(1, g);
                     sim.SetNoAnimals_init(atDairy, 1, 120);
                 }});
    c.push_back({"CuttingOnDates", FarmKind::CuttingTrial, false, 2, 7, [](TQXsim& sim) {
                     TSP_CutParams& cp = sim.FSP_CutParams;
                     cp.SP_CutOption = 1;
                     // k is raised before each date is stored, so the list starts at 1 and k ends
                     // as the number of dates. They fall 20, 65, 110 and so on days after the
                     // start.
                     int k = 0;
                     for (TDateTime d = sim.FDates.dt_start + 20; d <= sim.FDates.dt_end; d += 45)
                         cp.SP_CutParams_date.CutDate[++k] = d + 0.375;  // a time of day still matches
                     cp.SP_CutParams_date.CutDateCount = k;
                 }});
    c.push_back({"DairyFixedTimeByMass", FarmKind::DairyRotation, false, 1, 3, [](TQXsim& sim) {
                     TMP_GrazeParams g = sim.GetMP_GrazeParams_array(1);
                     g.MP_GrazeParams_FixedTime.Sequence = false;
                     g.MP_GrazeParams_FixedTime.DaysOnPdk = 5;
                     sim.SetMP_GrazeParams_array(1, g);
                     // Paddocks shut up for conservation at masses the pasture reaches.
                     sim.FMP_CutParams.Wallocate2cut = 0.07f;
                     // The mass for shutting up a paddock (0.07) lies just below the one for
                     // cutting (0.075), so a paddock can spend some days shut up before it is cut,
                     // and both branches are reached.
                     sim.FMP_CutParams.Wcut = 0.075f;
                     sim.FMP_CutParams.days2cut = 12;
                     sim.FMP_CutParams.Residual = 0.04f;
                 }});
    // Organic matter poor in nitrogen and little mineral N: the soil immobilises.
    c.push_back({"NitrogenPoorSoil+patches", FarmKind::SetStockedSheep, true, 3, 3, [](TQXsim& sim) {
                     // Every paddock is changed, each through a copy of its parameters that is
                     // stored back. As this happens before Init, the soils start out with the
                     // poorer organic matter.
                     for (int p = 1; p <= kMaxPaddocks; ++p) {
                         TNuParams np = sim.Paddocks[p]->Nutrient().Params();
                         np.fNuOrg_0[Fast][elN] = 0.035f;
                         np.fNuOrg_0[Slow][elN] = 0.045f;
                         np.Nu_top[csNH4] = 0.5f;
                         np.Nu_top[csNO3] = 0.5f;
                         np.Nu_b[csNO3] = 0.2f;
                         sim.Paddocks[p]->Nutrient().SetParams(np);
                     }
                 }});
    c.push_back({"BreedingHerd+patches", FarmKind::BreedingHerd, true, 3, 2, nullptr});
    c.push_back({"TradingStock", FarmKind::TradingStock, false, 3, 3, nullptr});
    c.push_back({"SelfReplacing", FarmKind::SelfReplacing, false, 3, 3, nullptr});
    c.push_back({"DestockingSheep", FarmKind::SetStockedSheep, false, 8, 20, [](TQXsim& sim) {
                     // The restocking mass (0.1) lies well above the destocking mass (0.06), and
                     // ExpectGrazing needs both events to happen. The long run of eight years
                     // gives them time, and the wide sampling keeps the replays affordable.
                     sim.SP_GrazeParams().SP_GrazeParams_SS.IncludeDeStock = true;
                     sim.SP_GrazeParams().SP_GrazeParams_SS.dwt_DeStock = 0.06f;
                     sim.SP_GrazeParams().SP_GrazeParams_SS.dwt_ReStock = 0.1f;
                     sim.SetNoAnimals_init(atSheep, 1, 150);
                 }});
    c.push_back({"VariableSetStocking", FarmKind::SetStockedSheep, false, 6, 20, [](TQXsim& sim) {
                     // Option 1 selects the variable stocking rule that RunCase compares with
                     // VssDensity. With an interval of 7, few days are decision days, hence the
                     // six years.
                     sim.SP_GrazeParams().SP_GrazeOption = 1;
                     sim.SP_GrazeParams().SP_GrazeParams_VSS.vss_interval = 7;
                     sim.SP_GrazeParams().SP_GrazeParams_VSS.Residual_vss = 0.04f;
                 }});
    return c;
}

// Runs all farms on the first call and hands out the same result afterwards. The initialisation of
// a local static happens once, so the Expect functions may call this freely and in any order.
const Trace& TheTrace() {
    static const Trace trace = [] {
        Trace t;
        for (const FarmCase& fc : Cases()) RunCase(t, fc);
        std::cout << "Trace of the farm routines against their second transcription\n";
        for (const auto& [name, n] : t.farms)
            std::cout << "  farm " << name << ": " << n << " sampled days\n";
        for (const auto& [name, tally] : t.routines)
            std::cout << "  " << name << ": " << tally.calls << " calls, " << tally.values << " values, "
                      << tally.exact << " bit for bit, " << tally.mismatches
                      << " mismatches, largest relative difference " << tally.worst
                      << (tally.worst > 0 ? " at " + tally.worstWhere : std::string()) << "\n";
        // The difference nearest the tolerance, for choosing it.
        const auto worst =
            std::max_element(t.routines.begin(), t.routines.end(),
                             [](const auto& a, const auto& b) { return a.second.worst < b.second.worst; });
        // Guards the dereference: with no routine traced, max_element returns the end of the map.
        if (worst != t.routines.end())
            std::cout << "  largest relative difference " << worst->second.worst << " (tolerance " << kRelTol
                      << "): " << worst->first << " at " << worst->second.worstWhere << "\n";
        for (const auto& [name, n] : t.branches) std::cout << "  branch " << name << ": " << n << "\n";
        return t;
    }();
    return trace;
}

// Requires that a routine was compared often enough and without a mismatch. The minimum matters
// because a routine that is hardly reached would otherwise pass with nothing tested. ASSERT_NE
// leaves this function only, so the remaining routines are still checked.
void ExpectAgreement(const std::string& routine, long minCalls) {
    const Trace& t = TheTrace();
    const auto found = t.routines.find(routine);
    ASSERT_NE(found, t.routines.end()) << routine << " never traced";
    const Tally& tally = found->second;
    EXPECT_GE(tally.calls, minCalls) << routine;
    EXPECT_EQ(tally.mismatches, 0) << routine;
    // Adds the kept examples to the output, each with farm, date, field and both values, so that a
    // failure can be traced without another run.
    for (const std::string& e : tally.examples) ADD_FAILURE() << routine << ": " << e;
}

// Gives 0 for a name that was not recorded, so a branch that is never reached and one that is
// misspelt both fail the check for more than 0.
long Branch(const std::string& name) {
    const Trace& t = TheTrace();
    const auto found = t.branches.find(name);
    return found == t.branches.end() ? 0 : found->second;
}

void ExpectAnimals() {
    for (const char* r : {"animal feed quality and intake responses", "animal SetPastureInputs",
                          "animal CalcMEreq", "animal CalcIntakeLimits", "animal CalcIntake",
                          "animal CalcIntakePastureComponents", "animal Grow", "animal CalcDynamics"})
        ExpectAgreement(r, 300);
    // GrowLact has a lower minimum because it handles only those days of lactating animals that it
    // does not pass on to Grow.
    ExpectAgreement("animal GrowLact", 100);
    // Agreement says little about a path that was not taken, so each of these must have occurred.
    // The two marked as altered states come from the changed copies in RunCase; the others must
    // arise in the farm runs themselves.
    for (const char* b :
         {"animal: growing (not mature)", "animal: pregnant", "animal: lactating",
          "animal: mature, dry and not pregnant", "GrowLact: early lactation, fat burnt for milk",
          "GrowLact: later lactation, fat gained", "Grow: surplus beyond optimum growth",
          "Grow: growth shared below optimum", "Grow: fat burnt to meet requirements",
          "CalcIntake: feeding stopped at a limit", "CalcIntake: supplements eaten",
          "CalcIntake: young fed milk", "CalcIntake: pasture at or below the residual",
          "CalcIntake: intake limited by the pasture above the residual",
          "GrowLact: lean animal, early lactation (altered state)",
          "CalcIntake: concentrate to capacity before pasture (altered state)",
          "Grow: requirements not met (fat exhausted)", "fn_trample: animals on the paddock trample"})
        EXPECT_GT(Branch(b), 0) << b;
}

void ExpectSoilNutrients() {
    for (const char* r :
         {"nutrient SetEnv factors", "nutrient ApplyFert", "nutrient RemovePlantUptake",
          "nutrient SetPlantInputs", "nutrient LitterToSoil", "nutrient DungToSoil", "nutrient DecomposeSOM",
          "nutrient NitrifDenitrif", "nutrient SetAnimalInputs", "nutrient DecayPatches"})
        ExpectAgreement(r, 300);
    // Patches on and off, wet and dry days and both directions of mineral N exchange have to
    // occur. Most depend on the weather and the farm settings, so a change to the cases can break
    // this check while the routines still agree.
    for (const char* b :
         {"nutrient: urine patches on", "nutrient: urine patches off",
          "nutrient: top layer drier than the water-factor midpoint", "nutrient: top layer moist",
          "SetAnimalInputs: urine volatilises", "SetAnimalInputs: wet day, no volatilisation",
          "SetAnimalInputs: first patch", "SetAnimalInputs: patches grow",
          "DecomposeSOM: layers immobilising", "DecomposeSOM: layers mineralising",
          "NitrifDenitrif: layers denitrifying", "NitrifDenitrif: NH3 volatilised from the soil",
          "LitterToSoil: litter decomposes", "ApplyFert: to the bulk soil after an earlier loss"})
        EXPECT_GT(Branch(b), 0) << b;
}

void ExpectGrazing() {
    ExpectAgreement("grazing SortPdkOrder", 300);
    ExpectAgreement("grazing MPgraze_FixedTime", 300);
    ExpectAgreement("grazing MPgraze_Wt", 300);
    ExpectAgreement("grazing set stocking", 300);
    // A lower minimum than the others, as this rule is compared on its decision days alone.
    ExpectAgreement("grazing variable set stocking", 100);
    ExpectAgreement("cutting single paddock", 300);
    ExpectAgreement("grazing ReturnExcreta (dung reaching the soil)", 300);
    ExpectAgreement("cutting rotation by mass and days", 300);
    for (const char* b :
         {"grazing MPgraze_FixedTime: move", "grazing MPgraze_FixedTime: stay", "grazing MPgraze_Wt: move",
          "grazing MPgraze_Wt: stay", "set stocking: destocked", "set stocking: restocked",
          "variable set stocking: animals recounted", "cutting single paddock: cut",
          "rotation cutting: paddock shut up for cutting", "rotation cutting: cut at the cutting mass",
          "rotation cutting: grazed paddock left alone"})
        EXPECT_GT(Branch(b), 0) << b;
}

}  // namespace

// One test: the farms are run once per process, and the test runner starts a process per test.
TEST(TraceFarmRoutines, RoutinesAgreeWithTheirSecondTranscriptionOverCannedFarms) {
    {
        // Adds the group's name to failures raised within this block. The first group also sets
        // off the farm runs, so nearly all of the test's time is spent here.
        SCOPED_TRACE("animal routines");
        ExpectAnimals();
    }
    {
        SCOPED_TRACE("soil nutrient routines");
        ExpectSoilNutrients();
    }
    {
        SCOPED_TRACE("grazing and cutting decisions");
        ExpectGrazing();
    }
}
