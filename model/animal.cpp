/*
 * Steps one farm animal through its days: what it eats of pasture, supplements and milk, how that
 * energy becomes protein, fat, foetus and milk, and where the carbon and nitrogen go. SetParams
 * derives the working parameters, and Init then grows a trial animal to fill the intake table that
 * the daily limits read. A day runs SetToday, SetPastureInputs, InitDay and RunOneDay in that
 * order, sharing FVars and FIntake, with the losses left in FOutputs. The free functions in
 * between compare an animal with the ceilings of its kind and return a phrase for the message, or
 * an empty string when it keeps within them.
 */
#include "model/animal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "model/routines.h"
#include "platform/rtl/numeric.h"

namespace model {

namespace {

// Carbon and nitrogen per kg of body protein, carbon per kg of fat and of lactose.
constexpr Single kProteinC = 0.53f;
constexpr Single kProteinN = 0.16f;
constexpr Single kFatC = 0.76f;
constexpr Single kLactoseC = 0.42f;
// Gross energy of feed dry matter (MJ/kg) and energy of methane per kg of its carbon.
constexpr Single kFeedGE = 18.45f;
constexpr Single kCH4EnergyPerC = 74.2f;

// A NaN fails both comparisons and comes back as NaN.
Single Clamp01(Single x) {
    return x < 0 ? 0.0f : (x > 1 ? 1.0f : x);
}

// Preset values: Sheep, Cattle, Dairy. Parameters shared by every type take one value.
struct PresetS {
    // The pointer to member lets one loop in SetDefs write the whole table, so a further preset
    // parameter needs a row here and no new code.
    Single TAnimalParams::*field;
    Single sheep, cattle, dairy;
};
struct PresetI {
    int TAnimalParams::*field;
    int sheep, cattle, dairy;
};
struct CommonS {
    Single TAnimalParams::*field;
    Single value;
};

const PresetS kPresetS[] = {
    {&TAnimalParams::Wb, 6, 50, 50},
    {&TAnimalParams::Wmx_opt, 60, 600, 600},
    {&TAnimalParams::fFmn, 0.1f, 0.06f, 0.06f},
    {&TAnimalParams::fFmx_opt, 0.25f, 0.3f, 0.3f},
    {&TAnimalParams::fFmx_mx, 0.33f, 0.45f, 0.45f},
    {&TAnimalParams::W_H2P, 3.5f, 3, 3},
    {&TAnimalParams::dW_F_mx_mature, 0.1f, 0.3f, 0.3f},
    {&TAnimalParams::mu_Pg, 0.04f, 0.012f, 0.012f},
    {&TAnimalParams::k_P, 0.03f, 0.023f, 0.023f},
    {&TAnimalParams::k_Fg, 0.2f, 0.03f, 0.03f},
    {&TAnimalParams::Urine_area, 0.1f, 0.5f, 0.5f},
    {&TAnimalParams::Ilact_al_1, 0.8f, 0.8f, 0.9f},
    {&TAnimalParams::Ilact_al_2, 1.5f, 0.5f, 0.5f},
    {&TAnimalParams::Ilact_mx_sf, 1.5f, 1.3f, 2},
    {&TAnimalParams::dWfd_lact_mx, 0.1f, 0.5f, 1.5f},
    {&TAnimalParams::fProtein_milk, 0.05f, 0.03f, 0.03f},
    {&TAnimalParams::fFat_milk, 0.06f, 0.043f, 0.043f},
    {&TAnimalParams::fLactose_milk, 0.06f, 0.046f, 0.046f},
    {&TAnimalParams::Wpas_h_I, 225, 315, 315},
};

// Integer parameters need a table of their own, because a pointer to an int member has another
// type than one to a Single member.
const PresetI kPresetI[] = {
    {&TAnimalParams::tau_Preg, 150, 280, 280}, {&TAnimalParams::Ilact_dymx, 50, 80, 80},
    {&TAnimalParams::Flact_dy0, 50, 80, 95},   {&TAnimalParams::lact_days, 100, 200, 300},
    {&TAnimalParams::tf_sd_1, 10, 2, 2},       {&TAnimalParams::tf_sd_2, 100, 20, 20},
};

// SetDefs writes these before it sets the supplements, since CalcFeedEnergy reads E_UN, muB, fBN,
// lamCH4ref and fF_pas_CH4_ref from here.
const CommonS kCommonS[] = {
    {&TAnimalParams::k_Fd, 0.005f},
    {&TAnimalParams::al_travel, 0.025f},
    {&TAnimalParams::E_P, 23.6f},
    {&TAnimalParams::E_F, 39.3f},
    {&TAnimalParams::Y_Pg, 0.48f},
    {&TAnimalParams::Y_Fg, 0.71f},
    {&TAnimalParams::Y_Pd, 0.9f},
    {&TAnimalParams::Y_Fd, 0.95f},
    {&TAnimalParams::E_UN, 30},
    {&TAnimalParams::E_D, 0},
    {&TAnimalParams::muB, 0.04f},
    {&TAnimalParams::lamCH4ref, 0.09f},
    {&TAnimalParams::fF_pas_CH4_ref, 0.65f},
    {&TAnimalParams::fBN, 0.1f},
    {&TAnimalParams::lam_Preg, 0.8f},
    {&TAnimalParams::gam_Preg, 1},
    {&TAnimalParams::E_Lactose, 16.5f},
    {&TAnimalParams::Y_L, 0.6f},
    {&TAnimalParams::rho_milk, 1.03f},
    {&TAnimalParams::dig_milk, 0.9f},
    {&TAnimalParams::fP_crit, 0.15f},
    {&TAnimalParams::fS_pas_ref, 0.2f},
    {&TAnimalParams::dig_ref, 0.7f},
    {&TAnimalParams::dig_h, 0.5f},
    {&TAnimalParams::q_dig_I, 2},
    {&TAnimalParams::intake_days_sf, 3},
    {&TAnimalParams::Wpas_ref_I, 900},
    {&TAnimalParams::q_pas_I, 1.5f},
    {&TAnimalParams::gam_sub, 0.8f},
    {&TAnimalParams::fF_mn, 0.35f},
    {&TAnimalParams::tf_f_1, 0.02f},
    {&TAnimalParams::tf_f_2, 0.1f},
};

// Leaves fS and digF unset on purpose: StoreSupp has CompleteAnimalSupp derive both when the feed
// is handed to an animal.
TAnimalSupp MakeSupp(Single fF, Single fP, Single digTot) {
    TAnimalSupp s;
    s.fF = fF;
    s.fP = fP;
    s.digTot = digTot;
    return s;
}

// Default supplements: concentrate, mixed ration, forage.
const TAnimalSupp kDefaultConc = MakeSupp(0.2f, 0.15f, 0.8f);
const TAnimalSupp kDefaultMR = MakeSupp(0.3f, 0.2f, 0.78f);
const TAnimalSupp kDefaultForage = MakeSupp(0.5f, 0.2f, 0.73f);

// The six values come in the order concentrate minimum and maximum, mixed ration minimum and
// maximum, forage maximum, total maximum. FeedOrder counts from 1, and slots beyond the given
// codes keep what the type sets. The total maximum is stored but has no effect until
// Implement_Itot_mx is turned on, because FinishStep tests that flag first.
TFeedMan_an MakeFeedMan(const Single (&v)[6], std::initializer_list<int> order) {
    TFeedMan_an f;
    f.Conc_an_mn = v[0];
    f.Conc_an_mx = v[1];
    f.MR_an_mn = v[2];
    f.MR_an_mx = v[3];
    f.Frg_an_mx = v[4];
    f.Itot_mx = v[5];
    f.Implement_Itot_mx = false;
    int k = 1;
    for (int code : order) f.FeedOrder[k++] = code;
    return f;
}

}  // namespace

// Writes the same management into all months of a category. The output tables count categories and
// months from 1, the local arrays from 0, hence the c - 1.
void SetDefaultFeedMan(TFeedMan& growing, TFeedMan& mature, TFeedMan& lact, TFeedMan& preg, TFeedMan_Wt& wt) {
    // By category: Sheep, Cattle, Dairy.
    const Single base[3][6] = {
        {0, 0.9f, 0, 0.9f, 0.9f, 0.9f}, {0, 2.7f, 0, 2.7f, 4.5f, 6.75f}, {0, 2.7f, 0, 2.7f, 6.75f, 6.75f}};
    const Single lactation[3][6] = {{0, 0.9f, 0, 0.9f, 0.9f, 1.125f},
                                    {0, 2.7f, 0, 2.7f, 2.7f, 6.75f},
                                    {1.8f, 4.5f, 0, 2.7f, 6.75f, 11.25f}};
    const Single wtStart[3] = {40, 450, 450}, wtStop[3] = {50, 500, 500};
    for (int c = 1; c <= kAnimalCategories; ++c) {
        const TFeedMan_an g = MakeFeedMan(base[c - 1], {fsPasture});
        const TFeedMan_an m = MakeFeedMan(base[c - 1], {fsPasture, fsForage});
        // Milking dairy animals get the concentrate minimum before they graze and the rest after
        // it. With 1.8 and 4.5 in the table, the second step can offer at most 4.5 - 1.8 = 2.7.
        const TFeedMan_an l = c == atDairy
                                  ? MakeFeedMan(lactation[c - 1], {fsConcMin, fsPasture, fsConcMax, fsForage})
                                  : MakeFeedMan(lactation[c - 1], {fsPasture, fsForage});
        TFeedMan_Wt_an w;
        w.AlwaysAvailable = false;
        w.W_an_start = wtStart[c - 1];
        w.W_an_stop = wtStop[c - 1];
        // The start and stop values lie apart so that supplements do not switch on and off from
        // day to day; InitDay keeps the last decision between them.
        w.W_pas_start = 450;
        w.W_pas_stop = 900;
        for (int m2 = 1; m2 <= kMonths; ++m2) {
            growing[c][m2] = g;
            mature[c][m2] = m;
            preg[c][m2] = m;
            lact[c][m2] = l;
            wt[c][m2] = w;
        }
    }
}

// A category other than cattle or dairy gets the sheep ceilings, the same fallback that SetDefs
// uses for the preset.
const TAnimalCeilings& AnimalCeilings(int category) {
    return category == atCattle ? kBeefCeilings : category == atDairy ? kDairyCeilings : kSheepCeilings;
}

const TSpanGainCeilings& SpanGainCeilings(int category) {
    return category == atCattle || category == atDairy ? kCattleSpanGain : kSheepSpanGain;
}

// Any stage other than young at foot or growing reads as grown.
std::string StageOfKind(TGrowthStage stage, const TAnimalCeilings& c) {
    const std::string kind = c.kind;
    return stage == gsYoungAtFoot ? kind + " young at foot"
           : stage == gsGrowing   ? "growing " + kind
                                  : "grown " + kind;
}

// Gives upper bounds on the body's parts. A foetus starts at W_kid_b * exp(-k * tau) and grows by
// a factor of 1 + k a day, over days 0 to tau + 1 at most, which stays under exp(2k) times
// W_kid_b. With a negative k the start itself is the largest, hence the max. Cattle presets give
// 105 protein, 315 water, 343.6 fat and 51.3 foetus, about 815 kg.
TBodyEnds MostBody(const TAnimalParams& p) {
    const double k = p.k_foetus, tau = p.tau_Preg;
    const double foetus = p.W_kid_b * std::exp(std::max(2 * k, -k * tau));
    const double protein = p.W_Pmx, water = p.W_Hmx, fat = std::max(p.W_Fmx_opt, p.W_Fmx_mx);
    return {protein + water + fat + foetus, protein, water, fat};
}

namespace {
// A value past its ceiling in as few digits as show it past, six at the least: at six, a hair
// past 2300 would read 2300, the ceiling it passed.
std::string PastText(double value, double ceiling) {
    char text[40];
    // Seventeen digits identify a double exactly, so the loop needs no more. A value of 2300.004
    // against 2300 reads "2300" at six digits and "2300.004" at seven, where it stops.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        // The negated test also holds for a NaN, which therefore leaves the loop at once.
        if (!(std::strtod(text, nullptr) <= ceiling)) break;
    }
    return text;
}
std::string Text(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
}  // namespace

// Reports the first ceiling passed, in the order weight, intake, intake for the weight, milk; an
// empty string means none was. The number of animals changes only the wording, not a limit.
std::string PastCeiling(const TQXanimal& animal, const TAnimalCeilings& c, int animals) {
    const double weight = animal.Vars().W, milk = animal.Vars().Milk;
    // Dry matter as the carbon eaten over the carbon share, a hair above what the workbook records
    // (2.2222 kg a kg C), so that no recorded day passes a ceiling the run let through.
    const double intake = static_cast<double>(animal.Intake().Intake_tot_an[elC]) * kDMperC;
    const std::string kind = c.kind;
    // A herd's values are its mean animal's: say so, and of how many.
    const std::string of = animals > 1 ? " over a herd of " + std::to_string(animals) : "";
    // The run holds every system to what an animal keeps up day after day, whatever the number of
    // its animals: they are copies of one animal, so one animal is its herd's mean animal, and the
    // model runs it for weeks on end where a record animal had one day (a cow of a system of one
    // gave 109 L a day over a month and ate 9 % of her weight for weeks). The record day's values
    // stay the workbook columns' ends.
    const double perWeight = c.herdIntakePerWeight;
    const double mostMilk = c.herdMilk;
    // These tests are written as "not within" rather than "above" so that a NaN, which compares
    // false with everything, is reported and does not slip through as a value within bounds.
    if (!(weight <= c.liveWeight))
        return "a live weight of " + PastText(weight, c.liveWeight) + " kg an animal, above the ceiling of " +
               Text(c.liveWeight) + " kg for " + kind;
    if (!(intake <= c.intake))
        return "a dry-matter intake of " + PastText(intake, c.intake) +
               " kg an animal a day, above the ceiling of " + Text(c.intake) + " kg a day for " + kind;
    // The limit moves with the animal's own weight: at a share of 0.04, a 500 kg animal may eat 20
    // kg. The share is multiplied by 100 only for the message.
    if (!(intake <= perWeight * weight))
        return "a dry-matter intake of " + PastText(intake, perWeight * weight) + " kg an animal a day" + of +
               " on a live weight of " + Text(weight) + " kg, above the ceiling of " + Text(perWeight * 100) +
               " % of the live weight a day for " + kind;
    if (!(milk <= mostMilk))
        return "milk of " + PastText(milk, mostMilk) + " L an animal a day" + of + ", above the ceiling of " +
               Text(mostMilk) + " L a day for " + kind;
    return {};
}

// Completes a phrase from one of the Past functions into a full message, so those phrases begin in
// lower case and carry no closing stop.
std::string SystemPastCeiling(int system, const TAnimalCeilings& c, const std::string& past) {
    return "Animal system " + std::to_string(system) + " (" + c.kind + "): " + past +
           ": its set takes the animals past what any of their kind can be";
}

// A gain equal to the ceiling is still within it, and a NaN fails the comparison and is reported.
std::string PastDailyGain(double gain, const TAnimalCeilings& c) {
    if (gain <= c.dailyGain) return {};
    return "a day's gain of " + PastText(gain, c.dailyGain) +
           " kg of body (protein, fat and water) an animal, above the ceiling of " + Text(c.dailyGain) +
           " kg a day for " + c.kind;
}

// Equal weights are accepted. The dam's W includes the weight of the foetus she carries, because
// ApplyGrowth adds it to W on a day of pregnancy.
std::string YoungPastDam(const TQXanimal& young, const TQXanimal& dam, int damSystem) {
    const double w = young.Vars().W, most = dam.Vars().W;
    if (w <= most) return {};
    return "young of " + PastText(w, most) + " kg an animal, heavier than their dams of " + Text(most) +
           " kg in animal system " + std::to_string(damSystem);
}

// The ceiling depends on the day. On day 0 the weight is still what SetPreg gave it, a small part
// of the birth weight, so it is held to the conceptus share; from day 1 on it is held to the
// multiple allowed for a growing foetus.
std::string PastConceptus(const TQXanimal& animal) {
    if (!animal.Preg()) return {};
    const double foetus = animal.Vars().W_foetus, birth = animal.Params().W_kid_b;
    const bool conceived = animal.PregDay() == 0;
    const double most = birth * (conceived ? kConceptusShareOfBirthWeight : kFoetusOverBirthWeight);
    if (foetus <= most) return {};
    return (conceived ? "a conceptus of " + PastText(foetus, most) + " kg on the day of conception"
                      : "a foetus of " + PastText(foetus, most) + " kg on day " +
                            std::to_string(animal.PregDay()) + " of pregnancy") +
           ", above the ceiling of " + Text(most) + " kg, " +
           (conceived ? Text(kConceptusShareOfBirthWeight) : Text(kFoetusOverBirthWeight)) +
           " times the young's birth weight of " + Text(birth) + " kg";
}

// Sums the three parts instead of taking W, since W also holds the foetus of a pregnant animal and
// would lower the fat share. An empty body compares 0 with 0 and is within the ceiling.
std::string PastFatShare(const TQXanimal& animal) {
    const TAnimalVars& v = animal.Vars();
    const double fat = v.W_F, body = static_cast<double>(v.W_P) + v.W_F + v.W_H;
    if (fat <= kMostFatShareOfBody * body) return {};
    return "a body of " + Text(body) + " kg an animal of which " + PastText(fat, kMostFatShareOfBody * body) +
           " kg fat, above the ceiling of " + Text(kMostFatShareOfBody * 100) + " % of the body";
}

std::string PastSpanGain(double meanGain, TGrowthStage stage, int category) {
    const double most = SpanGainCeilings(category).Of(stage);
    if (meanGain <= most) return {};
    return "a mean gain of " + PastText(meanGain, most) +
           " kg of body (protein, fat and water) an animal a day over the last " +
           std::to_string(kGainSpanDays) + " days, above the ceiling of " + Text(most) + " kg a day for " +
           StageOfKind(stage, AnimalCeilings(category));
}

// A snapshot of the body; one taken some days earlier serves SystemPastFatShare as its "then".
TBodyParts BodyPartsOf(const TQXanimal& animal) {
    const TAnimalVars& v = animal.Vars();
    return {v.W_P, v.W_F, v.W_H};
}

namespace {
// A body's figure as the fat stop's note gives it: four digits.
std::string Figure(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}
}  // namespace

// Tells apart the two ways a body can come to hold too much fat: the lean part shrank, or fat was
// laid down. It needs a body from some days before, so with days at 0 or below it gives the plain
// message.
std::string SystemPastFatShare(int system, const TAnimalCeilings& c, const std::string& past,
                               const TQXanimal& animal, const TBodyParts& then, int days) {
    if (days <= 0) return SystemPastCeiling(system, c, past);
    const TBodyParts now = BodyPartsOf(animal);
    const std::string over = "over the last " + std::to_string(days) + (days == 1 ? " day" : " days");
    const std::string lead = "Animal system " + std::to_string(system) + " (" + c.kind + "): " + past;
    // The fat share rose although fat did not, so the loss of protein, and of the water tied to
    // it, must be the cause. Protein falling from 100 to 80 kg while fat goes from 90 to 88 kg
    // counts as starving; with fat at 91 kg it would not.
    if (now.protein < then.protein && now.fat <= then.fat) {
        // What it eats against what its upkeep takes: maintenance and walking, net of the energy
        // its own degraded protein gives back.
        const double eaten = animal.Intake().ME_intake_an, upkeep = animal.Vars().ME_intake_maint_net_req;
        return lead + ": the animals are starving: " + over + " their protein fell from " +
               Figure(then.protein) + " to " + Figure(now.protein) + " kg and their water from " +
               Figure(then.water) + " to " + Figure(now.water) + " kg, faster than their fat, from " +
               Figure(then.fat) + " to " + Figure(now.fat) + " kg" +
               (eaten < upkeep ? ", and they eat " + Figure(eaten) + " MJ of ME a day, below the " +
                                     Figure(upkeep) + " MJ of their upkeep"
                               : std::string());
    }
    return SystemPastCeiling(system, c,
                             past + ", its fat laid down from " + Figure(then.fat) + " to " +
                                 Figure(now.fat) + " kg " + over + " on protein from " +
                                 Figure(then.protein) + " to " + Figure(now.protein) + " kg");
}

// digF is solved from the total digestibility, with protein and the rest digested at 0.85. The
// default concentrate has fS = 1 - 0.2 - 0.15 = 0.65 and digF = (0.8 - 0.5525 - 0.1275) / 0.2 =
// 0.6; CalcFeedEnergy then sums these back to 0.8.
void CompleteAnimalSupp(TAnimalSupp& supp) {
    supp.fS = 1 - supp.fF - supp.fP;
    // A feed without fibre has no fibre digestibility to speak of; it weighs nothing in the diet.
    supp.digF = supp.fF > 0 ? (supp.digTot - 0.85f * supp.fS - 0.85f * supp.fP) / supp.fF : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Construction and parameters

TQXanimal::TQXanimal(int type) {
    FNames = {"System", "*Sheep", "*Cattle", "*Dairy"};
    // Has to be set before SetDefs, which picks the preset column by it.
    FAnimalType = type;
    // The class is final, so this is the most-derived constructor.
    SetDefs();
}

// Order matters here: the common parameters come first because the feed setters calculate with
// them, and SetParams comes last among the parameters because it derives its values from both
// tables.
void TQXanimal::SetDefs() {
    TQXclass::SetDefs();
    FParams = TAnimalParams{};
    for (const CommonS& c : kCommonS) FParams.*c.field = c.value;
    FParams.Urine_events = 10;
    FParams.n_foetus = 1;
    FParams.Implement_milk_mx = false;
    FParams.intake_days_mx = 100;

    SetConc(kDefaultConc);
    SetMR(kDefaultMR);
    SetForage(kDefaultForage);

    // An unknown type falls back to the sheep column. FCoreAnimalType records the preset in use,
    // while FAnimalType keeps the number the animal was made with.
    const int preset = FAnimalType == atCattle ? atCattle : FAnimalType == atDairy ? atDairy : atSheep;
    for (const PresetS& p : kPresetS)
        FParams.*p.field = preset == atSheep ? p.sheep : preset == atCattle ? p.cattle : p.dairy;
    for (const PresetI& p : kPresetI)
        FParams.*p.field = preset == atSheep ? p.sheep : preset == atCattle ? p.cattle : p.dairy;
    FCoreAnimalType = preset;
    FSD = preset == atSheep ? 10.0f : 1.0f;

    // With false, SetPreg reads no derived parameter, so it may run before SetParams.
    SetPreg(false);
    SetLact(false);
    SetParams(FParams);
    FMEintakeStrategy = 0;
    FMEintake_sf = 1;
    FMature = false;
    FIncludeGrowth = true;
}

void TQXanimal::SetZTOptions(const TZTOptions& value) {
    FZTOptions = value;
}

void TQXanimal::SetParams(const TAnimalParams& value) {
    FParams = value;
    TAnimalParams& p = FParams;
    p.W_Fb = p.fFmn * p.Wb;
    p.W_Pb = p.Wb * (1 - p.fFmn) / (p.W_H2P + 1);
    p.W_Hb = p.W_H2P * p.W_Pb;
    p.W_Fmx_opt = p.Wmx_opt * p.fFmx_opt;
    // The fat that makes up the share fFmx_mx on the same lean body as at the optimum. Cattle have
    // 600 * 0.7 = 420 kg lean, so 420 * 0.45 / 0.55 = 343.6 kg.
    p.W_Fmx_mx = p.Wmx_opt * p.fFmx_mx * (1 - p.fFmx_opt) / (1 - p.fFmx_mx);
    p.W_Pmx = p.Wmx_opt * (1 - p.fFmx_opt) / (p.W_H2P + 1);
    p.W_Hmx = p.W_H2P * p.W_Pmx;
    // Scaled so that Calc_dW_P_pot gives a growth of mu_Pg times the protein at the birth weight
    // W_Pb. W_Pmx must differ from W_Pb, or the logarithm is zero.
    p.D_Pg = p.mu_Pg / std::log(p.W_Pmx / p.W_Pb);
    // One young has the full Wb, and each of two has 2 / 3 of it. DoBirth applies the same factor.
    p.W_kid_b = 2 * p.Wb / static_cast<Single>(p.n_foetus + 1);
    // The foetus doubles in the last 1 - lam_Preg part of pregnancy, so lam_Preg must stay below
    // 1. For cattle that is 280 * 0.2 = 56 days, a k_foetus of 0.0124 a day.
    p.k_foetus = std::log(2.0f) / (static_cast<Single>(p.tau_Preg) * (1 - p.lam_Preg));
    // The energy needed for one more kilogram on each foetus, times their number. CalcMEreq
    // multiplies by it and ApplyGrowth divides by it, so the two must go on using the same factor.
    p.preg_E_fac = (p.fFmn * p.E_F / p.Y_Fg + p.W_Pb / p.Wb * p.E_P / p.Y_Pg) * (p.gam_Preg + 1) *
                   static_cast<Single>(p.n_foetus);
    // The response function takes this very field as its ceiling. It is set to 1 first to get the
    // plain response, and then to the inverse, so that the response at the reference pasture is 1.
    // Without the first step an old ceiling would enter the new one.
    p.fn_Ipas_mx = 1;
    p.fn_Ipas_mx = 1 / fn_I_Wpas_sf(p.Wpas_ref_I);
    // The same two steps for digestibility: the response at dig_ref becomes 1.
    p.fn_Idig_mx = 1;
    p.fn_Idig_mx = 1 / fn_I_dig_sf(p.dig_ref);
    p.fMilkSolids = (p.fFat_milk + p.fProtein_milk) * p.rho_milk;
    // Energy in a litre: fractions by weight times the energy of each part, times the density. The
    // cattle presets give 1.03 * (1.690 + 0.708 + 0.759) = 3.25 MJ.
    p.E_milk_L = p.rho_milk * (p.fFat_milk * p.E_F + p.fProtein_milk * p.E_P + p.E_Lactose * p.fLactose_milk);
    p.E_milk_solids = p.E_milk_L / p.fMilkSolids;
    p.fNu_milk[elC] = kProteinC * p.fProtein_milk + kFatC * p.fFat_milk + kLactoseC * p.fLactose_milk;
    p.fNu_milk[elN] = kProteinN * p.fProtein_milk;
}

Single MilkEnergyCost(const TAnimalParams& p) {
    return p.E_milk_L / p.Y_L - p.E_UN * p.fNu_milk[elN];
}

// The fS and digF of the incoming feed are overwritten by derived ones. The two energy
// coefficients are worked out once here, from FParams as it stands at the call, and the feeding
// steps only read them.
void TQXanimal::StoreSupp(TAnimalSupp& target, const TAnimalSupp& value, Single& phi, Single& ech4) {
    target = value;
    CompleteAnimalSupp(target);
    const TFeedEnergy e = CalcFeedEnergy(target.fF, target.fP, target.fS, target.digF);
    phi = e.phi;
    ech4 = e.ECH4;
}

void TQXanimal::SetConc(const TAnimalSupp& value) {
    StoreSupp(FConc, value, phi_conc_ME, ECH4_coeff_conc);
}
void TQXanimal::SetMR(const TAnimalSupp& value) {
    StoreSupp(FMR, value, phi_MR_ME, ECH4_coeff_MR);
}
void TQXanimal::SetForage(const TAnimalSupp& value) {
    StoreSupp(FForage, value, phi_frg_ME, ECH4_coeff_frg);
}

// The foetus starts at the weight from which growth at k_foetus leads to W_kid_b after tau_Preg
// days. With lam_Preg at 0.8 that is 2 to the power -5, so 50 / 32 = 1.56 kg for cattle. SetParams
// must have run before a pregnancy is started.
void TQXanimal::SetPreg(bool value) {
    FPreg = value;
    FPregDay = 0;
    FVars.W_foetus =
        value ? FParams.W_kid_b * std::exp(-FParams.k_foetus * static_cast<Single>(FParams.tau_Preg)) : 0.0f;
}

// Clears Milk_mx as well, so a milk ceiling has to be set after this call. InitDay then carries it
// from day to day.
void TQXanimal::SetLact(bool value) {
    FLact = value;
    FLactDay = 0;
    FVars.Milk_mx = 0;
}

void TQXanimal::DoBirth() {
    const Single f = 2.0f / static_cast<Single>(FParams.n_foetus + 1);
    FVars.W_P = FParams.W_Pb * f;
    FVars.W_F = FParams.W_Fb * f;
    FVars.W_H = FParams.W_Hb * f;
    FVars.W = FVars.W_P + FVars.W_F + FVars.W_H;
    FMature = false;
    SetPreg(false);
    SetLact(false);
}

// The requirement is taken with pregnancy switched off, so that FMEintakeMature_req holds that of
// a dry animal without young. The flags are set directly because SetPreg and SetLact would also
// reset the day counts, the foetus and the milk ceiling.
void TQXanimal::DoMaturity() {
    FVars.W_P = FParams.W_Pmx;
    FVars.W_F = FParams.W_Fmx_opt;
    FVars.W_H = FParams.W_Hmx;
    FVars.W = FVars.W_P + FVars.W_F + FVars.W_H;
    const bool preg = FPreg, lact = FLact;
    FPreg = false;
    FLact = false;
    CalcMEreq();
    FMEintakeMature_req = FVars.ME_intake_opt_req;
    FMature = true;
    FPreg = preg;
    FLact = lact;
    FAge = 0;
}

// A source that is not a TQXanimal gives only what the base class copies; the cast yields null and
// the animal's own fields stay as they were.
void TQXanimal::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    const auto* s = dynamic_cast<const TQXanimal*>(source);
    if (s == nullptr) return;
    FAnimalType = s->FAnimalType;
    FCoreAnimalType = s->FCoreAnimalType;
    FNames = s->FNames;
    FParams = s->FParams;
    FVars = s->FVars;
    FSD = s->FSD;
    FSD_tot = s->FSD_tot;
    FAge = s->FAge;
    FIntake = s->FIntake;
    FOutputs = s->FOutputs;
    FOnPdk = s->FOnPdk;
    FI_Wref = s->FI_Wref;
    FPasInputs = s->FPasInputs;
    FWPasResidual = s->FWPasResidual;
    FMEintakeStrategy = s->FMEintakeStrategy;
    FIncludeGrowth = s->FIncludeGrowth;
    FMEintake_sf = s->FMEintake_sf;
    FMature = s->FMature;
    FMEintakeMature_req = s->FMEintakeMature_req;
    FMEintakePregMx_req = s->FMEintakePregMx_req;
    FPreg = s->FPreg;
    FPregDay = s->FPregDay;
    FLact = s->FLact;
    FConc = s->FConc;
    FMR = s->FMR;
    FForage = s->FForage;
    // The feed coefficients are copied next to their feeds rather than worked out again, since the
    // feeds above are assigned without their setters.
    phi_conc_ME = s->phi_conc_ME;
    phi_MR_ME = s->phi_MR_ME;
    phi_frg_ME = s->phi_frg_ME;
    FFeedMan_Lact = s->FFeedMan_Lact;
    FFeedMan_Preg = s->FFeedMan_Preg;
    FFeedMan_Growing = s->FFeedMan_Growing;
    FFeedMan_Mature = s->FFeedMan_Mature;
    FFeedMan_wt = s->FFeedMan_wt;
    fn_ILact_sf = s->fn_ILact_sf;
    fF_pas_net = s->fF_pas_net;
    fP_pas_net = s->fP_pas_net;
    fS_pas_net = s->fS_pas_net;
    phi_pas_ME = s->phi_pas_ME;
    ECH4_coeff_pas = s->ECH4_coeff_pas;
    ECH4_coeff_conc = s->ECH4_coeff_conc;
    ECH4_coeff_MR = s->ECH4_coeff_MR;
    ECH4_coeff_frg = s->ECH4_coeff_frg;
}

// ---------------------------------------------------------------------------------------------
// Feed quality and responses

TFeedEnergy TQXanimal::CalcFeedEnergy(Single fF, Single fP, Single fS, Single digF) const {
    // Digestibility is weighted over fibre, protein and the rest. Methane comes first because the
    // metabolisable energy is what remains of the digested energy after it. Both are worked out
    // per kg of dry matter; kDMperC then puts phi on a kg of carbon, the unit of the intakes,
    // while ECH4 stays per kg of dry matter until CalcDynamics. A fibre share of 0.65 at a
    // digestibility of 0.7 gives 0.7 * 18.45 * 0.09 = 1.16 MJ of methane.
    const TAnimalParams& p = FParams;
    TFeedEnergy e;
    e.dig = digF * fF + 0.85f * fP + 0.85f * fS;
    e.ECH4 =
        rtl::Guarded([&] { return std::sqrt(fF / p.fF_pas_CH4_ref) * e.dig * kFeedGE * p.lamCH4ref; }, 0.0f);
    e.phi = rtl::Guarded(
        [&] { return (kFeedGE * e.dig - e.ECH4 - (0.136f * fP - p.fBN * p.muB) * p.E_UN) * kDMperC; }, 0.0f);
    return e;
}

namespace {
// mx · q / (1 + q) with q = base^exponent. Where q, or mx times it, would pass the Single's range,
// q / (1 + q) is 1 to the Single's precision and the response is its ceiling mx: a run would
// otherwise stop on the overflow. Below that the arithmetic is the plain one.
Single RisingResponse(Single mx, Single base, Single exponent) {
    // A ceiling below 1 counts as 1, so the room is at most the logarithm of the largest Single,
    // about 88.7.
    const double room = std::log(static_cast<double>(std::numeric_limits<Single>::max()) /
                                 std::max(1.0, static_cast<double>(mx)));
    if (static_cast<double>(exponent) * std::log(static_cast<double>(base)) >= room) return mx;
    const Single q = std::pow(base, exponent);
    return mx * q / (1 + q);
}
}  // namespace

Single TQXanimal::fn_I_dig_sf(Single D) const {
    return RisingResponse(FParams.fn_Idig_mx, FParams.q_dig_I, D / FParams.dig_h);
}

Single TQXanimal::fn_I_Wpas_sf(Single W) const {
    return RisingResponse(FParams.fn_Ipas_mx, FParams.q_pas_I, W / FParams.Wpas_h_I);
}

// Age no longer counts once the animal is mature, so DoMaturity can set FAge back to 0 without
// lowering the intake.
Single TQXanimal::fn_Iage(int days) const {
    if (FMature) return 1;
    return RiseToOne(static_cast<Single>(days), 0, static_cast<Single>(FParams.intake_days_mx),
                     FParams.intake_days_sf);
}

Single TQXanimal::fn_IWref(Single W_P) const {
    const TAnimalI_Wref& t = FI_Wref;
    if (FMature) return FIncludeGrowth ? t.Imx_pas_ref : t.arr_I_pas_ref[100];
    int k = 0;
    Single best = std::fabs(W_P - t.arrWP[0]);
    for (int i = 1; i <= 100; ++i) {
        const Single d = std::fabs(W_P - t.arrWP[i]);
        if (d < best) {
            best = d;
            k = i;
        }
    }
    // Beyond either end the neighbour is clamped onto the row itself, so the intake stays flat
    // there and is not extrapolated.
    int n = W_P < t.arrWP[k] ? k - 1 : k + 1;
    if (n < 0) n = 0;
    if (n > 100) n = 100;
    // Neighbours at the same protein weight (the ends, and the mature points filled in at the top
    // of the table) have no slope between them.
    if (t.arrWP[n] == t.arrWP[k]) return t.arr_I_pas_ref[k];
    return t.arr_I_pas_ref[k] +
           (t.arr_I_pas_ref[n] - t.arr_I_pas_ref[k]) * (W_P - t.arrWP[k]) / (t.arrWP[n] - t.arrWP[k]);
}

// The shape value changes at the peak day Ilact_dymx, so the rise and the fall can differ in
// steepness. SetToday raises the day before it asks, so it calls from day 1 on.
Single TQXanimal::fn_ILact(int day) const {
    if (day < 1) return 0;
    const Single a = day <= FParams.Ilact_dymx ? FParams.Ilact_al_1 : FParams.Ilact_al_2;
    return 1 + (FParams.Ilact_mx_sf - 1) *
                   PeakCurve(static_cast<Single>(day), static_cast<Single>(FParams.Ilact_dymx), a);
}

// Runs from -1 at day 0 through 0 at Flact_dy0 towards 1. Dairy animals, with 95, have -0.9 on day
// 5 and 0.5 on day 285. GrowLact draws on body fat while it is negative and rebuilds fat after
// that.
Single TQXanimal::fn_FLact(int day) const {
    return static_cast<Single>(day - FParams.Flact_dy0) / static_cast<Single>(day + FParams.Flact_dy0);
}

Single TQXanimal::fn_trample() const {
    return fn_trample(FSD);
}

// A saturating curve through two given points, (tf_sd_1, tf_f_1) and (tf_sd_2, tf_f_2), where a is
// its upper limit and b its starting slope times the density. For sheep a = 0.002 * 90 / (2 - 1) =
// 0.18; at 100 animals b = 0.225, and 0.18 * 0.225 / 0.405 gives back 0.1. Off the paddock, or
// with a fraction near zero, there is no trampling.
Single TQXanimal::fn_trample(Single sd) const {
    const TAnimalParams& p = FParams;
    if (!FOnPdk || p.tf_f_1 * p.tf_f_2 < 1e-5f) return 0;
    const Single sd1 = static_cast<Single>(p.tf_sd_1), sd2 = static_cast<Single>(p.tf_sd_2);
    const Single a = p.tf_f_1 * p.tf_f_2 * (sd2 - sd1) / (p.tf_f_1 * sd2 - p.tf_f_2 * sd1);
    const Single b = p.tf_f_1 * a / (sd1 * (a - p.tf_f_1)) * sd;
    return a * b / (a + b);
}

Single TQXanimal::CalcMEtravel(Single weight) const {
    return FParams.al_travel * weight;
}

// Growth falls to zero as the protein nears W_Pmx and turns negative above it. W_P must be above
// zero for the logarithm. Since the approach slows without end, Init stops at 99.5 % of the mature
// protein.
Single TQXanimal::Calc_dW_P_pot(Single W_P) const {
    return W_P * FParams.D_Pg * std::log(FParams.W_Pmx / W_P);
}

// Finds the optimum fat for the present protein. The fat share is taken to rise linearly with
// weight, from fFmn at Wb to fFmx_opt at Wmx_opt; weight includes the fat itself, which makes the
// equation quadratic. The smaller root is the one wanted: for mature cattle, with 420 kg lean, it
// gives 180 kg, which is 30 % of 600 kg.
Single TQXanimal::CalcWF_limits() const {
    const TAnimalParams& q = FParams;
    // The root is a small difference of two large terms: it needs the extra precision.
    const Extended p = FMature ? q.W_Pmx : FVars.W_P;
    const Extended a = static_cast<Extended>(q.W_H2P) + 1;
    const Extended s =
        (static_cast<Extended>(q.fFmx_opt) - q.fFmn) / (static_cast<Extended>(q.Wmx_opt) - q.Wb);
    const Extended c = static_cast<Extended>(q.fFmn) - 1 + (2 * p * a - q.Wb) * s;
    const Extended k = q.fFmn * p * a + p * s * a * (p * a - q.Wb);
    // A constant fat fraction leaves a linear equation, the limit of the smaller root.
    if (s == 0) return static_cast<Single>(-k / c);
    return static_cast<Single>((-c - std::sqrt(c * c - 4 * s * k)) / (2 * s));
}

// ---------------------------------------------------------------------------------------------
// Daily step

void TQXanimal::SetToday(TDateTime date) {
    // Moves the counters on before the day is calculated. With a tau_Preg of 280 the count reaches
    // 281, and the next call ends the pregnancy.
    TQXclass::SetToday(date);
    if (FPreg) {
        if (FPregDay > FParams.tau_Preg)
            SetPreg(false);
        else
            ++FPregDay;
    }
    if (FLact) {
        ++FLactDay;
        fn_ILact_sf = fn_ILact(FLactDay);
    }
    // Yesterday's pasture is dropped, so SetPastureInputs has to be called after this on each day
    // the animal grazes.
    FPasInputs = TAnimalPastureInputs{};
}

// Works out the mean composition of the pasture as the animal selects it: the carbon in each part
// is weighted by preference, and the sums are divided by the total weight.
void TQXanimal::SetPastureInputs(const TAnimalPastureInputs& value) {
    FPasInputs = value;
    TAnimalPastureInputs& in = FPasInputs;
    const int ns = std::clamp(in.NoSp, 0, kAnimalPastureSpecies);
    Single sum = 0, fF = 0, fP = 0, fS = 0, digF = 0;
    for (int i = 1; i <= ns; ++i) {
        const Single live = in.pref_sp_live[i], leaf = in.pref_sp_leaf[i], pref = in.pref_sp[i];
        // The dead sheath is the base part and carries the species preference alone. With 1 for
        // the species, 2 for live and 3 for leaf, the weights are 6 for live leaf, 2 for live
        // sheath, 3 for dead leaf and 1 for dead sheath.
        const Single wll = live * leaf * in.Wpasture_live_leaf[elC][i] * pref;
        const Single wls = live * in.Wpasture_live_sheath[elC][i] * pref;
        const Single wdl = leaf * in.Wpasture_dead_leaf[elC][i] * pref;
        const Single wds = in.Wpasture_dead_sheath[elC][i] * pref;
        sum += wll + wls + wdl + wds;
        fF += wll * in.fF_leaf_live[i] + wls * in.fF_sheath_live[i] + wdl * in.fF_leaf_dead[i] +
              wds * in.fF_sheath_dead[i];
        fP += wll * in.fP_leaf_live[i] + wls * in.fP_sheath_live[i] + wdl * in.fP_leaf_dead[i] +
              wds * in.fP_sheath_dead[i];
        fS += wll * in.fS_leaf_live[i] + wls * in.fS_sheath_live[i] + wdl * in.fS_leaf_dead[i] +
              wds * in.fS_sheath_dead[i];
        digF += (wll + wls) * in.digF_pas_live[i] + (wdl + wds) * in.digF_pas_dead[i];
    }
    pref_sum = sum;
    // Below this total the fractions are left undivided. FeedPasture tests pref_sum against the
    // same limit and does not graze, so both limits must change together.
    if (sum > 1e-4f) {
        fF /= sum;
        fP /= sum;
        fS /= sum;
        digF /= sum;
    }
    fF_pas_net = fF;
    fP_pas_net = fP;
    fS_pas_net = fS;
    const TFeedEnergy e = CalcFeedEnergy(fF, fP, fS, digF);
    phi_pas_ME = e.phi;
    ECH4_coeff_pas = e.ECH4;
    // Written back into the stored inputs, where FeedPasture and RunOneDay read it.
    in.dig_pas_tot = e.dig;
}

// Clears the results of the day before and keeps only the state: body, foetus and milk ceiling. It
// belongs after SetPastureInputs, because the supplement decision below reads the pasture mass.
void TQXanimal::InitDay() {
    const TAnimalVars kept = FVars;
    FVars = TAnimalVars{};
    FVars.W_P = kept.W_P;
    FVars.W_F = kept.W_F;
    FVars.W_H = kept.W_H;
    FVars.W = kept.W;
    FVars.W_foetus = kept.W_foetus;
    FVars.Milk_mx = kept.Milk_mx;
    W_start = TElArrayS{};
    // Protein and fat at the start of the day, before growth changes them; CalcDynamics needs them
    // for the balance.
    W_start[elC] = kProteinC * FVars.W_P + kFatC * FVars.W_F;
    W_start[elN] = kProteinN * FVars.W_P;

    FIntake = TAnimalIntake{};
    I_an_conc = {};
    I_an_MR = {};
    I_an_frg = 0;
    I_an_pas = 0;
    I_supp_tot = 0;
    StopFeeding = false;

    // The order of the tests decides: a young animal uses the growing table whatever else holds,
    // and an animal both in milk and pregnant uses the one for lactation.
    if (!FMature)
        FFeedMan_an = FFeedMan_Growing;
    else if (FLact)
        FFeedMan_an = FFeedMan_Lact;
    else if (FPreg)
        FFeedMan_an = FFeedMan_Preg;
    else
        FFeedMan_an = FFeedMan_Mature;

    // Supplements start when both weight and pasture are low and end when both have recovered.
    // Cattle on the defaults start below 450 kg on pasture below 450, and go on until they weigh
    // 500 kg and the pasture is at 900. In between FeedSupp keeps its value, so it must not be
    // reset with the daily fields.
    if (FMature && !FPreg && !FLact && !FFeedMan_wt.AlwaysAvailable) {
        const Single pasture = FPasInputs.Wpasture_tot;
        if (!FeedSupp) {
            if (FVars.W < FFeedMan_wt.W_an_start && pasture < FFeedMan_wt.W_pas_start) FeedSupp = true;
        } else if (FVars.W >= FFeedMan_wt.W_an_stop && pasture >= FFeedMan_wt.W_pas_stop) {
            FeedSupp = false;
        }
    } else {
        FeedSupp = true;
    }

    ++FAge;
    // GrowSimple sets its intake from the requirements and needs no limits; during Init the table
    // behind them is still being filled.
    if (!RunningGrowSimple) CalcIntakeLimits();
    CalcMEreq();
    FVars.Balance = TElArrayS{};
}

void TQXanimal::CalcIntakeLimits() {
    FI_an_WPref = fn_Iage(FAge) * fn_IWref(FVars.W_P);
    if (FLact)
        FI_an_WPref *= fn_ILact_sf;
    else if (FPreg && FMEintakeMature_req > 0)
        FI_an_WPref *= 1 + FVars.ME_preg_req / FMEintakeMature_req;
    // Each supplement limit is the basic limit times the response to that feed's digestibility.
    // fn_Ipas_mx puts it at the ceiling of the pasture response, as a supplement is not held back
    // by how much pasture stands.
    I_an_conc_mx = FI_an_WPref * fn_I_dig_sf(FConc.digTot) * FParams.fn_Ipas_mx;
    I_an_MR_mx = FI_an_WPref * fn_I_dig_sf(FMR.digTot) * FParams.fn_Ipas_mx;
    I_an_frg_mx = FI_an_WPref * fn_I_dig_sf(FForage.digTot) * FParams.fn_Ipas_mx;
}

Single TQXanimal::CalcMEintake() const {
    const TAnimalIntake& i = FIntake;
    return i.ME_intake_pas_an + i.ME_intake_frg_an + i.ME_intake_conc_an[1] + i.ME_intake_conc_an[2] +
           i.ME_intake_MR_an[1] + i.ME_intake_MR_an[2] + i.ME_intake_milk_an;
}

// The order of feeding shapes the result, since each step lowers the limits of those after it.
// Pasture is offered whether or not FeedSupp is set. The range test relies on the supplement codes
// running without a gap from fsConcMin to fsForage. Milk comes last and only for young animals, to
// fill what the other feeds left open.
void TQXanimal::CalcIntake() {
    for (int k = TFeedOrderArrayI::low; k <= TFeedOrderArrayI::high; ++k) {
        const int code = FFeedMan_an.FeedOrder[k];
        if (code == fsPasture)
            FeedPasture();
        else if (code >= fsConcMin && code <= fsForage && FeedSupp)
            FeedSupplement(code);
    }
    if (!FMature) FeedMilk();
}

void TQXanimal::FeedPasture() {
    if (StopFeeding) return;
    I_an_pas = 0;
    FIntake.ME_intake_pas_an = 0;
    const TAnimalPastureInputs& in = FPasInputs;
    // Leaves the intake at zero where there is nothing to graze or the energy value cannot be
    // used; the pref_sum test also protects the later division in CalcIntakePastureComponents.
    if (FSD <= 0 || in.Wpasture_tot <= FWPasResidual || pref_sum <= 1e-4f || phi_pas_ME <= 0) return;
    const Single a = FI_an_WPref * fn_I_dig_sf(in.dig_pas_tot);
    FIntake.Intake_pas_an_mx = a * FParams.fn_Ipas_mx;
    const Single capacity = FIntake.Intake_pas_an_mx;
    // Supplements already eaten take the place of pasture; never more than all of it.
    const Single substitution = capacity > 0 ? Clamp01(1 - FParams.gam_sub * I_supp_tot / capacity) : 0.0f;
    // With a gam_sub of 0.8, an animal that has eaten 2 kg of supplement against a capacity of 8
    // keeps 1 - 0.2 = 0.8 of its pasture intake.
    I_an_pas = a * fn_I_Wpas_sf(in.Wpasture_tot) * substitution;
    // With no paddock density handed in, this system is taken to be the only one grazing.
    const Single density = FSD_tot > 0 ? FSD_tot : FSD;
    // No animal takes more than its even part of the pasture above the residual. With 300
    // standing, a residual of 100 and 50 animals, that is 4 each.
    I_an_pas = std::min(I_an_pas, (in.Wpasture_tot - FWPasResidual) / density);
    I_an_pas = std::max(I_an_pas, 0.0f);
    FIntake.ME_intake_pas_an = I_an_pas * phi_pas_ME;
    FinishStep(I_an_pas, FIntake.ME_intake_pas_an, phi_pas_ME, capacity, false);
}

// The switch only sets the amount and points amount and me at the right fields; the shared lines
// after it then fill in the energy and apply the limits.
void TQXanimal::FeedSupplement(int code) {
    if (StopFeeding) return;
    const TFeedMan_an& f = FFeedMan_an;
    Single* amount = nullptr;
    Single* me = nullptr;
    Single phi = 0, capacity = 0;
    switch (code) {
        case fsConcMin:
        case fsConcMax: {
            // The second step offers the maximum less what the first one gave, so the minimum step
            // has to stand before the maximum step in FeedOrder.
            const int step = code == fsConcMin ? 1 : 2;
            capacity = I_an_conc_mx;
            I_an_conc[step] = step == 1 ? std::min(capacity, f.Conc_an_mn)
                                        : std::min(capacity, f.Conc_an_mx - I_an_conc[1]);
            amount = &I_an_conc[step];
            me = &FIntake.ME_intake_conc_an[step];
            phi = phi_conc_ME;
            break;
        }
        case fsMRMin:
        case fsMRMax: {
            const int step = code == fsMRMin ? 1 : 2;
            capacity = I_an_MR_mx;
            I_an_MR[step] =
                step == 1 ? std::min(capacity, f.MR_an_mn) : std::min(capacity, f.MR_an_mx - I_an_MR[1]);
            amount = &I_an_MR[step];
            me = &FIntake.ME_intake_MR_an[step];
            phi = phi_MR_ME;
            break;
        }
        // CalcIntake passes only codes from fsConcMin to fsForage, so forage is what arrives here.
        default:
            capacity = I_an_frg_mx;
            I_an_frg = std::min(capacity, f.Frg_an_mx);
            amount = &I_an_frg;
            me = &FIntake.ME_intake_frg_an;
            phi = phi_frg_ME;
            break;
    }
    *amount = std::max(*amount, 0.0f);
    *me = *amount * phi;
    // Added before FinishStep, which takes back from this total whatever it trims off the step.
    I_supp_tot += *amount;
    FinishStep(*amount, *me, phi, capacity, true);
}

// Trims the step just taken against the energy requirement and the total intake, then lowers the
// limits for the steps to come. Both amount and me refer to the live fields, so CalcMEintake
// already counts this step.
void TQXanimal::FinishStep(Single& amount, Single& me, Single phi, Single capacity, bool supplement) {
    const Single total = CalcMEintake();
    // An animal in milk is held to its requirement only when a milk ceiling is in force; otherwise
    // GrowLact turns the extra energy into milk.
    const bool capped =
        FLact ? FParams.Implement_milk_mx && total > FVars.ME_intake_mx_req : total > FVars.ME_intake_mx_req;
    if (capped) {
        const Single before = amount;
        // Only this step gives way, not the earlier ones. With a requirement of 100, a total of
        // 108 and 30 from this step at a phi of 20, me falls to 22 and the amount from 1.5 to 1.1.
        me = std::max(me - (total - FVars.ME_intake_mx_req), 0.0f);
        amount = phi > 0 ? me / phi : 0.0f;
        if (supplement) I_supp_tot -= before - amount;
        StopFeeding = true;
    }
    if (FFeedMan_an.Implement_Itot_mx) {
        // Counts pasture and supplements but no milk. The cut cannot exceed the present step, so
        // its amount does not go below zero.
        const Single excess = I_an_pas + I_supp_tot - FFeedMan_an.Itot_mx;
        if (excess > 0) {
            const Single cut = std::min(excess, amount);
            amount -= cut;
            if (supplement) I_supp_tot -= cut;
            me = amount * phi;
            StopFeeding = true;
        }
    }
    // A step with no capacity (skipped, or after a step that used all of it) leaves nothing to
    // scale by.
    if (!StopFeeding && capacity > 0) ScaleIntakeLimits(Clamp01(1 - amount / capacity));
}

// A step that took 3 of a capacity of 4 passes a factor of 0.25, leaving a quarter of the appetite
// for what follows. Pasture has no limit field here and feels the factor through FI_an_WPref.
void TQXanimal::ScaleIntakeLimits(Single factor) {
    FI_an_WPref *= factor;
    I_an_conc_mx *= factor;
    I_an_MR_mx *= factor;
    I_an_frg_mx *= factor;
}

// Intake_milk holds the litres on offer at entry and the litres drunk at exit. InitDay clears it,
// so the offer must be made between InitDay and RunOneDay. The litres still needed are recorded
// even when none are offered. With cattle milk at 0.9 * 3.25 = 2.93 MJ a litre, an animal 29.3 MJ
// short needs about 10 L.
void TQXanimal::FeedMilk() {
    if (StopFeeding) return;
    const TAnimalParams& p = FParams;
    TAnimalIntake& i = FIntake;
    i.Intake_milk_req = (FVars.ME_intake_mx_req - CalcMEintake()) / (p.dig_milk * p.E_milk_L);
    if (i.Intake_milk <= 0) return;
    // A negative need, when the solid feeds already cover the requirement, becomes zero.
    i.Intake_milk = std::max(std::min(i.Intake_milk, i.Intake_milk_req), 0.0f);
    for (int e : {elC, elN}) {
        i.Intake_milk_an[e] = i.Intake_milk * p.fNu_milk[e];
        i.Intake_milk_ha[e] = i.Intake_milk_an[e] * FSD;
    }
    i.ME_intake_milk_an = i.Intake_milk * p.dig_milk * p.E_milk_L;
}

// Spreads the pasture eaten over species and parts, using the same weights that made pref_sum, so
// the parts add up to the whole unless a cap acts. A positive I_an_pas implies that FeedPasture
// found pref_sum above its limit, so the division holds.
void TQXanimal::CalcIntakePastureComponents() {
    if (I_an_pas <= 0) return;
    const TAnimalPastureInputs& in = FPasInputs;
    TAnimalIntake& it = FIntake;
    const bool nutrients = FZTOptions.IncludeNutrient;
    const Single eaten = std::min(FSD * I_an_pas, in.Wpasture_tot);
    const Single w = eaten / pref_sum;
    const int ns = std::clamp(in.NoSp, 0, kAnimalPastureSpecies);
    it.Intake_pas_ha = TElArrayS{};
    for (int i = 1; i <= ns; ++i) {
        const Single live = in.pref_sp_live[i], leaf = in.pref_sp_leaf[i], pref = in.pref_sp[i];
        struct Part {
            const TElArraySps& mass;
            Single share;
            TElArraySps& intake;
        };
        // These shares must match the weights in SetPastureInputs part by part, or the pieces no
        // longer add up to what was eaten.
        const Part parts[] = {
            {in.Wpasture_live_leaf, live * leaf * pref, it.Intake_live_leaf_ha},
            {in.Wpasture_live_sheath, live * pref, it.Intake_live_sheath_ha},
            {in.Wpasture_dead_leaf, leaf * pref, it.Intake_dead_leaf_ha},
            {in.Wpasture_dead_sheath, pref, it.Intake_dead_sheath_ha},
        };
        for (const Part& part : parts) {
            const Single massC = part.mass[elC][i];
            // A strongly preferred part could be asked for more than is there; it gives at most
            // its whole mass.
            const Single c = std::min(w * part.share * massC, massC);
            part.intake[elC][i] = c;
            it.Intake_pas_ha[elC] += c;
            if (nutrients && massC > 0) {
                const Single massN = part.mass[elN][i];
                // Nitrogen leaves in the ratio the part holds: 20 of carbon from a part with 200
                // carbon and 10 nitrogen takes 1 of nitrogen.
                const Single n = std::min(c * massN / massC, massN);
                part.intake[elN][i] = n;
                it.Intake_pas_ha[elN] += n;
            }
        }
    }
    for (int e : {elC, elN}) it.Intake_pas_an[e] = it.Intake_pas_ha[e] / FSD;
    it.ME_intake_pas_an = I_an_pas * phi_pas_ME;
}

// Turns the supplement amounts, in kg of carbon an animal, into amounts a hectare. Nitrogen
// follows from dry matter, protein share and nitrogen in protein, about 0.053 kg for 1 kg of
// carbon at a protein share of 0.15. The early return avoids dividing by a density of zero.
void TQXanimal::CalcIntakePerHa() {
    if (FSD <= 0) return;
    TAnimalIntake& it = FIntake;
    const bool nutrients = FZTOptions.IncludeNutrient;
    struct Supp {
        Single amount;
        const TAnimalSupp& supp;
        TElArrayS& ha;
        TElArrayS& an;
    };
    const Supp supps[] = {
        {I_an_conc[1] + I_an_conc[2], FConc, it.Intake_conc_ha, it.Intake_conc_an},
        {I_an_MR[1] + I_an_MR[2], FMR, it.Intake_MR_ha, it.Intake_MR_an},
        {I_an_frg, FForage, it.Intake_frg_ha, it.Intake_frg_an},
    };
    for (const Supp& s : supps) {
        s.ha[elC] = FSD * s.amount;
        if (nutrients) s.ha[elN] = s.ha[elC] * s.supp.fP * kProteinN * kDMperC;
        for (int e : {elC, elN}) s.an[e] = s.ha[e] / FSD;
    }
}

// Needs InitDay to have run for the same day. Intake must be complete before growth, as growth
// spends its energy, and CalcDynamics comes after growth because it reads the gains in protein,
// fat, foetus and milk.
void TQXanimal::RunOneDay() {
    CalcIntake();
    CalcIntakePastureComponents();
    CalcIntakePerHa();
    TAnimalIntake& it = FIntake;
    for (int e : {elC, elN}) {
        it.Intake_tot_ha[e] = it.Intake_pas_ha[e] + it.Intake_conc_ha[e] + it.Intake_MR_ha[e] +
                              it.Intake_frg_ha[e] + it.Intake_milk_ha[e];
        it.Intake_tot_an[e] = it.Intake_pas_an[e] + it.Intake_conc_an[e] + it.Intake_MR_an[e] +
                              it.Intake_frg_an[e] + it.Intake_milk_an[e];
    }
    it.ME_intake_an = CalcMEintake();
    const Single intakeC = it.Intake_tot_an[elC];
    // Mean digestibility weighted by the carbon from each source; an animal that ate nothing gets
    // 0 instead of a division by zero.
    FVars.dig_tot =
        intakeC > 0 ? (it.Intake_pas_an[elC] * FPasInputs.dig_pas_tot +
                       it.Intake_conc_an[elC] * FConc.digTot + it.Intake_MR_an[elC] * FMR.digTot +
                       it.Intake_frg_an[elC] * FForage.digTot + it.Intake_milk_an[elC] * FParams.dig_milk) /
                          intakeC
                    : 0.0f;
    // GrowLact returns false when the animal is dry, when growth is off, or when its energy does
    // not cover upkeep and pregnancy; Grow then takes over, with no milk.
    if (!GrowLact()) Grow();
    CalcDynamics();
    const Single onOffer = FPasInputs.Wpasture_tot - FWPasResidual;
    // Pasture eaten down to a hair above the residual leaves a quotient beyond single precision;
    // it then takes the value of pasture not above the residual.
    it.Intake_pas_frac =
        onOffer > 0
            ? rtl::Guarded([&] { return static_cast<Extended>(it.Intake_tot_ha[elC]) / onOffer; }, 1.0f)
            : 1.0f;
}

// A day without feeding steps: the energy intake is set from the requirements by
// FMEintakeStrategy, then spent by Grow. No losses are calculated. The flag must be set before
// InitDay, which checks it. Strategy 1 gives upkeep plus FMEintake_sf times the growth needs, 2
// the maximum, 3 a share of the mature requirement within that maximum, and any other value no
// feed at all.
void TQXanimal::GrowSimple() {
    RunningGrowSimple = true;
    InitDay();
    const TAnimalVars& v = FVars;
    Single me = 0;
    switch (FMEintakeStrategy) {
        case 1:
            me = v.ME_P_maint_net_req + v.ME_travel_req +
                 (v.ME_P_growth_req + v.ME_F_growth_opt_req) * FMEintake_sf;
            break;
        case 2: me = v.ME_intake_mx_req; break;
        case 3: me = std::min(FMEintake_sf * FMEintakeMature_req, v.ME_intake_mx_req); break;
        default: break;
    }
    FIntake.ME_intake_an = me;
    Grow();
    RunningGrowSimple = false;
}

// Works out what the animal needs today from its present body, and leaves the parts in FVars for
// the feeding and growth steps. Without growth the three totals are all the stored mature
// requirement, and the rest stays as it was.
void TQXanimal::CalcMEreq() {
    TAnimalVars& v = FVars;
    const TAnimalParams& p = FParams;
    if (!FIncludeGrowth) {
        v.ME_intake_opt_req = FMEintakeMature_req;
        v.ME_intake_mx_req = FMEintakeMature_req;
        v.ME_intake_maint_net_req = FMEintakeMature_req;
        return;
    }
    WF_mn = p.fFmn * v.W;
    WF_opt = CalcWF_limits();
    WF_mx = WF_opt * p.W_Fmx_mx / p.W_Fmx_opt;

    // The energy body fat can give in a day rises from nothing at the minimum fat to its full rate
    // at the maximum. The second test keeps the divisor above zero.
    ME_fat_avail = v.W_F > WF_mn && WF_mn < WF_mx
                       ? p.Y_Fd * p.E_F * (v.W_F - WF_mn) / (WF_mx - WF_mn) * p.k_Fd * v.W_P
                       : 0.0f;

    v.ME_travel_req = CalcMEtravel(FPreg ? v.W + v.W_foetus : v.W);

    // Protein is broken down and rebuilt daily, and the breakdown returns part of the energy. For
    // cattle with 105 kg of protein, 2.415 kg turns over: rebuilding takes 118.7 MJ and 51.3 MJ
    // comes back, a net 67.4 MJ.
    v.dW_P_decay = p.k_P * v.W_P;
    v.ME_P_decay = p.Y_Pd * p.E_P * v.dW_P_decay;
    v.ME_P_maint_req = v.dW_P_decay * p.E_P / p.Y_Pg;
    v.ME_P_maint_net_req = v.ME_P_maint_req - v.ME_P_decay;
    v.dW_P_pot = Calc_dW_P_pot(v.W_P);
    v.ME_P_growth_req = p.E_P / p.Y_Pg * v.dW_P_pot;

    v.dW_F_mx = 0;
    v.dW_F_opt = 0;
    // An animal pregnant or in milk and below its optimum fat aims for that optimum; in the other
    // cases the gain slows towards the higher maximum WF_mx.
    if ((FLact || FPreg) && v.W_F < WF_opt) {
        v.dW_F_mx = p.k_Fg * v.W_P * (1 - v.W_F / WF_opt);
        v.dW_F_opt = v.dW_F_mx;
    } else if (v.W_F < WF_mx) {
        v.dW_F_mx = p.k_Fg * v.W_P * (1 - v.W_F / WF_mx);
    }
    // The gain towards the optimum is limited to the gap that is left, so a day does not overshoot
    // it.
    if (v.W_F < WF_opt) v.dW_F_opt = std::min(WF_opt - v.W_F, v.dW_F_mx);
    v.ME_F_growth_opt_req = p.E_F / p.Y_Fg * v.dW_F_opt;
    v.ME_F_growth_mx_req = p.E_F / p.Y_Fg * v.dW_F_mx;

    v.ME_preg_req = FPreg ? p.preg_E_fac * p.k_foetus * v.W_foetus : 0.0f;

    const Single m = v.ME_travel_req + v.ME_P_maint_req - v.ME_P_decay;
    v.ME_intake_maint_net_req = m;
    // This total and the next differ only in the fat gain they allow. The larger one is the cap
    // used by FinishStep and FeedMilk.
    v.ME_intake_opt_req = m + v.ME_P_growth_req + v.ME_F_growth_opt_req + v.ME_preg_req;
    v.ME_intake_mx_req = m + v.ME_P_growth_req + v.ME_F_growth_mx_req + v.ME_preg_req;

    v.ME_lact_mx_req = 0;
    // The energy of the milk ceiling joins both totals, so that an animal in milk, once capped,
    // may still eat enough to give Milk_mx.
    if (p.Implement_milk_mx) {
        v.ME_lact_mx_req = MilkEnergyCost(p) * v.Milk_mx;
        v.ME_intake_opt_req += v.ME_lact_mx_req;
        v.ME_intake_mx_req += v.ME_lact_mx_req;
    }
}

// Shares out intake plus the energy from protein breakdown. There are three cases: enough for all
// upkeep, upkeep met with the help of body fat, and upkeep not met even so.
void TQXanimal::Grow() {
    if (!FIncludeGrowth) return;
    TAnimalVars& v = FVars;
    const Single A = FIntake.ME_intake_an + v.ME_P_decay;
    const Single R = v.ME_P_maint_req + v.ME_travel_req + v.ME_preg_req;
    v.ME_P_growth = 0;
    v.ME_F = 0;
    v.ME_lact = 0;
    if (A >= R) {
        v.ME_P_maint = v.ME_P_maint_req;
        v.ME_travel = v.ME_travel_req;
        v.ME_preg = v.ME_preg_req;
        const Single S = A - R;
        const Single sum = v.ME_P_growth_req + v.ME_F_growth_opt_req;
        // Above the needs of growth, protein grows at its potential and all the rest goes to fat.
        // Below them, both get the same share: with 6 MJ for needs of 10, each receives 60 %.
        if (S > sum) {
            v.ME_P_growth = v.ME_P_growth_req;
            v.ME_F = S - v.ME_P_growth_req;
        } else if (sum > 0) {
            v.ME_P_growth = v.ME_P_growth_req * S / sum;
            v.ME_F = v.ME_F_growth_opt_req * S / sum;
        }
    } else if (R <= A + ME_fat_avail) {
        // Negative ME_F means energy taken out of fat; here it is exactly the shortfall.
        v.ME_F = -(R - A);
        v.ME_P_maint = v.ME_P_maint_req;
        v.ME_travel = v.ME_travel_req;
        v.ME_preg = v.ME_preg_req;
    } else {
        v.ME_F = -ME_fat_avail;
        // Protein upkeep, walking and pregnancy are cut alike. With 80 MJ available, 10 from fat
        // and 100 needed, each gets 0.9, so protein is no longer fully replaced and the body loses
        // it.
        const Single share = (A + ME_fat_avail) / R;
        v.ME_P_maint = v.ME_P_maint_req * share;
        v.ME_travel = v.ME_travel_req * share;
        v.ME_preg = v.ME_preg_req * share;
    }
    const TAnimalParams& p = FParams;
    // Drawing 5 of 10 MJ available, with 40 kg above the minimum and a k_Fd of 0.005, loses 40 *
    // 0.5 * 0.005 = 0.1 kg. The division is reached only with ME_F below zero, and that requires
    // ME_fat_avail above zero.
    const Single fatChange =
        v.ME_F < 0 ? std::max(v.W_F - WF_mn, 0.0f) * v.ME_F / ME_fat_avail * p.k_Fd : v.ME_F * p.Y_Fg / p.E_F;
    ApplyGrowth(fatChange);
}

// Upkeep and pregnancy are paid in full, fat follows the stage of lactation, and what remains
// becomes milk; protein does not grow. A false result means nothing was applied to the body, so
// the caller must run Grow.
bool TQXanimal::GrowLact() {
    if (!FLact || !FIncludeGrowth) return false;
    TAnimalVars& v = FVars;
    const TAnimalParams& p = FParams;
    const Single R = v.ME_P_maint_req + v.ME_travel_req + v.ME_preg_req;
    const Single A = FIntake.ME_intake_an + v.ME_P_decay;
    if (A < R) {
        v.ME_lact = 0;
        return false;
    }
    v.ME_P_maint = v.ME_P_maint_req;
    v.ME_travel = v.ME_travel_req;
    v.ME_preg = v.ME_preg_req;
    v.ME_P_growth = 0;
    const Single S = A - R;
    const Single f = fn_FLact(FLactDay);
    Single x;
    if (f < 0) {
        // Early lactation draws on body fat, but never below the minimum fat.
        x = std::max(p.dWfd_lact_mx * f, -std::max(v.W_F - WF_mn, 0.0f));
        // Fat loss makes ME_F negative, which raises the milk energy below. A dairy animal on day
        // 5 loses 1.5 * 0.9 = 1.35 kg, worth 50.4 MJ or about 9.6 L more milk.
        v.ME_F = p.Y_Fd * p.E_F * x;
    } else {
        x = v.dW_F_opt * f;
        // The fat gain takes no more than the surplus, so the milk energy cannot fall below zero.
        v.ME_F = std::min(x * p.E_F / p.Y_Fg, S);
    }
    v.ME_lact = S - v.ME_F;
    const Single e = MilkEnergyCost(p);
    v.Milk = v.ME_lact / e;
    if (p.Implement_milk_mx) {
        v.Milk = std::min(v.Milk, v.Milk_mx);
        v.ME_lact = e * v.Milk;
    }
    v.Milk_solids = v.Milk * p.fMilkSolids;
    // A loss is already known in kilograms; a gain is worked back from ME_F, since the surplus may
    // have cut it.
    ApplyGrowth(v.ME_F < 0 ? x : v.ME_F * p.Y_Fg / p.E_F);
    return true;
}

// The one place where a day's growth reaches the body, shared by Grow and GrowLact. When upkeep is
// fully paid, the protein rebuilt equals the decay and the net change comes from growth alone.
void TQXanimal::ApplyGrowth(Single fatChange) {
    TAnimalVars& v = FVars;
    const TAnimalParams& p = FParams;
    v.dW_P_net = p.Y_Pg / p.E_P * (v.ME_P_maint + v.ME_P_growth) - v.dW_P_decay;
    v.W_P += v.dW_P_net;
    // A mature animal's protein is kept at half the mature value or more, however long it is
    // underfed.
    if (FMature) v.W_P = std::max(v.W_P, 0.5f * p.W_Pmx);
    v.dW_F_net = fatChange;
    v.W_F += v.dW_F_net;
    // Water follows protein at a fixed ratio, so it has no balance of its own and must be set
    // after the protein.
    v.W_H = p.W_H2P * v.W_P;
    v.W = v.W_P + v.W_F + v.W_H;
    v.ME_P_maint_net = v.ME_P_maint - v.ME_P_decay;
    if (FPreg) {
        // The inverse of the requirement in CalcMEreq: with the need fully met the foetus gains
        // k_foetus times its weight, and with a part of it that part.
        v.dW_foetus_net = v.ME_preg / p.preg_E_fac;
        v.W_foetus += v.dW_foetus_net;
        v.W += v.W_foetus;
        if (FPregDay > p.tau_Preg + 1) SetPreg(false);
    } else {
        v.dW_foetus_net = 0;
    }
}

// Splits the day's carbon and nitrogen into dung, urine, respiration and what stays in the body,
// the young and the milk. It must follow growth, whose changes it reads.
void TQXanimal::CalcDynamics() {
    TAnimalVars& v = FVars;
    const TAnimalParams& p = FParams;
    const TAnimalIntake& it = FIntake;
    TAnimalOutputs& o = FOutputs;
    const Single intakeC = it.Intake_tot_an[elC], intakeN = it.Intake_tot_an[elN];

    o.Nu_dung[elC] = (1 - v.dig_tot + p.muB) * intakeC;

    Single retainedC = kProteinC * v.dW_P_net + kFatC * v.dW_F_net;
    Single retainedN = kProteinN * v.dW_P_net;
    if (FPreg) {
        // W_foetus is the weight of one foetus, so the gain is multiplied by their number.
        const Single young = static_cast<Single>(p.n_foetus) * v.dW_foetus_net;
        retainedC += young * (p.W_Pb / p.Wb * kProteinC + p.fFmn * kFatC);
        retainedN += young * p.W_Pb / p.Wb * kProteinN;
    }
    if (FLact) {
        retainedC += v.Milk * p.fNu_milk[elC];
        retainedN += v.Milk * p.fNu_milk[elN];
    }

    const Single endogenous = intakeC * kDMperC * p.fBN * p.muB;
    o.Nu_dung[elN] = 0.15f * intakeN + endogenous;
    o.Nu_urine[elN] = 0.85f * intakeN - retainedN - endogenous;
    // More nitrogen was retained than the food supplied. Milk gives up the shortfall, down to
    // none: at 0.0048 kg a litre, as for cattle, a lack of 0.0048 kg takes off 1 L. Urine nitrogen
    // is then zero, not negative.
    if (o.Nu_urine[elN] < 0) {
        if (FLact && p.fNu_milk[elN] > 0) {
            v.Milk = std::max(v.Milk + o.Nu_urine[elN] / p.fNu_milk[elN], 0.0f);
            v.Milk_solids = v.Milk * p.fMilkSolids;
        }
        o.Nu_urine[elN] = 0;
    }

    // Respired carbon is what is left of the intake after dung and retention, which closes the
    // carbon account. Methane is then taken out of it, and carbon dioxide is the remainder.
    o.Resp_C = intakeC - o.Nu_dung[elC] - retainedC;
    // The coefficients are energy per kg of dry matter, so the carbon eaten is turned into dry
    // matter first and the energy into methane carbon last. Milk drunk has no term.
    o.Resp_CH4 = (ECH4_coeff_pas * it.Intake_pas_an[elC] + ECH4_coeff_conc * it.Intake_conc_an[elC] +
                  ECH4_coeff_MR * it.Intake_MR_an[elC] + ECH4_coeff_frg * it.Intake_frg_an[elC]) *
                 kDMperC / kCH4EnergyPerC;
    o.Resp_CO2 = o.Resp_C - o.Resp_CH4;

    v.Balance[elC] = intakeC + W_start[elC] - (kProteinC * v.W_P + kFatC * v.W_F) - o.Resp_C - o.Nu_dung[elC];
    if (FZTOptions.IncludeNutrient)
        v.Balance[elN] = W_start[elN] - kProteinN * v.W_P + intakeN - o.Nu_dung[elN] - o.Nu_urine[elN];
}

// ---------------------------------------------------------------------------------------------
// Start of a run: grow one animal from birth to maturity to build the reference intake table.

void TQXanimal::Init() {
    // Grows the same animal twice from birth: the first pass counts the days to 99.5 % of mature
    // protein, the second records intake against protein weight over that many days. Run state is
    // cleared first, and the density is left at 1, so a caller must set its own afterwards.
    FI_Wref = TAnimalI_Wref{};
    FPasInputs = TAnimalPastureInputs{};
    FWPasResidual = 0;
    FOutputs = TAnimalOutputs{};
    FIntake = TAnimalIntake{};
    FOnPdk = false;
    FeedSupp = true;
    FMEintakeStrategy = 1;
    const bool growth = FIncludeGrowth;
    // Growth is forced on for the trial, because Grow does nothing without it and the animal would
    // not reach maturity. The caller's choice is put back at the end.
    FIncludeGrowth = true;
    SetParams(FParams);
    SetPreg(false);
    SetLact(false);
    FSD = 1;

    DoBirth();
    CalcMEreq();
    int n = 0;
    // The day limit ends the pass even if the parameters keep the animal from getting near W_Pmx.
    while (FVars.W_P < 0.995f * FParams.W_Pmx && n <= 5000) {
        GrowSimple();
        ++n;
    }

    // The second pass has to start from the same body as the first, or the counted days would not
    // fit.
    DoBirth();
    CalcMEreq();
    TAnimalI_Wref& t = FI_Wref;
    const TAnimalParams& p = FParams;
    // Reference feed: the critical protein share, the reference share of fS and fibre for the
    // rest, 0.65 with the presets. Dividing a requirement by its phi gives an intake in kg of
    // carbon.
    t.phi_ref = CalcFeedEnergy(1 - p.fP_crit - p.fS_pas_ref, p.fP_crit, p.fS_pas_ref, p.dig_ref).phi;
    t.arrWP[0] = FVars.W_P;
    t.arrW[0] = FVars.W;
    t.arr_I_pas_ref[0] = FVars.ME_intake_opt_req / t.phi_ref;

    int j = 0;
    double dKept = 0;
    for (int day = 1; day <= n; ++day) {
        GrowSimple();
        // How far the protein has come from birth to maturity, in percent. For cattle, 11.75 to
        // 105 kg, 58.375 kg is 50. Row numbers are these percents rounded.
        const double r =
            (static_cast<double>(FVars.W_P) - p.W_Pb) * 100 / (static_cast<double>(p.W_Pmx) - p.W_Pb);
        const int64_t k = rtl::Round(r);
        const double d = std::fabs(static_cast<double>(k) - r);
        const Single intake = FVars.ME_intake_opt_req / t.phi_ref;
        // Opens at most one row a day, so an animal that grows by more than one percent in a day
        // lags behind and catches up later.
        if (j < k && j < 100) {
            ++j;
            t.arrWP[j] = FVars.W_P;
            t.arrW[j] = FVars.W;
            t.arr_I_pas_ref[j] = intake;
            dKept = d;
        } else if (d < dKept) {
            t.arrWP[j] = FVars.W_P;
            t.arrW[j] = FVars.W;
            // A day nearer to the whole percent replaces the weights of the row, but the intake
            // may only rise.
            t.arr_I_pas_ref[j] = std::max(t.arr_I_pas_ref[j], intake);
            dKept = d;
        }
    }
    // Growth stops just short of maturity, at about 99.4 % of the way for cattle, which rounds to
    // 99. The open rows get the mature weights and the last intake; fn_IWref expects such equal
    // neighbours.
    for (int i = j + 1; i <= 100; ++i) {
        t.arrWP[i] = p.W_Pmx;
        t.arrW[i] = p.Wmx_opt;
        t.arr_I_pas_ref[i] = t.arr_I_pas_ref[j];
    }
    // The limit for mature animals lies a tenth above the last row, leaving room to regain weight.
    t.Imx_pas_ref = 1.1f * t.arr_I_pas_ref[100];
    // Taken from the last trial day, so the requirement is in place before DoMaturity replaces it
    // with one for the full mature body.
    FMEintakeMature_req = FVars.ME_intake_opt_req;
    FMEintakePregMx_req = p.preg_E_fac * p.k_foetus * p.Wb;
    FMEintakeStrategy = 0;
    // The trial days raised the age through InitDay; the run itself starts from 0.
    FAge = 0;
    FIncludeGrowth = growth;
    if (FCoreAnimalType == atDairy) FParams.Implement_milk_mx = false;
    FVars.Balance = TElArrayS{};
}

}  // namespace model
