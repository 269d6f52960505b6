#pragma once
// One animal system: a group of identical sheep, cattle or dairy cows described by one
// representative animal's protein, fat and water, its energy requirements, what it eats of pasture,
// supplements and milk in the order its feed management prescribes, its pregnancy and lactation,
// and its dung, urine and respiration.
//
// Units: animal masses in kg, energies in MJ, days. Feed quantities are carbon masses (kg C; 1 kg C
// of feed stands for 1/0.45 kg of dry matter); pasture handed to the animals is in kg C/ha.
#include <string>
#include <vector>

#include "model/carbon_constants.h"
#include "model/component.h"
#include "model/types.h"

namespace model {

// Animal categories (also the presets chosen at creation).
constexpr int atSheep = 1;
constexpr int atCattle = 2;
constexpr int atDairy = 3;
constexpr int kAnimalCategories = 3;
constexpr int kMonths = 12;
// Pasture species an animal system is offered (slots 1..5 of a paddock, or 6..8 of a crop).
constexpr int kAnimalPastureSpecies = 5;

using TAnimalSpArrayS = RArray<Single, 1, kAnimalPastureSpecies>;

struct TAnimalParams {
    Single Wb = 0;                        // birth weight
    Single Wmx_opt = 0;                   // mature weight at optimum condition
    Single fFmn = 0;                      // minimum fat fraction of live weight, also at birth
    Single fFmx_opt = 0;                  // fat fraction of a mature animal in optimum condition
    Single fFmx_mx = 0;                   // maximum fat fraction
    Single W_H2P = 0;                     // water and ash per kg protein
    Single W_Pb = 0, W_Fb = 0, W_Hb = 0;  // derived: protein, fat, water at birth
    Single W_Pmx = 0;                     // derived: mature protein
    Single W_Fmx_opt = 0, W_Fmx_mx = 0;   // derived: mature fat, optimum and maximum condition
    Single W_Hmx = 0;                     // derived: mature water
    Single dW_F_mx_mature = 0;
    Single mu_Pg = 0;  // specific protein growth rate at birth (1/day)
    Single D_Pg = 0;   // derived: Gompertz decay of the protein growth rate
    Single k_P = 0;    // protein turnover (1/day)
    Single k_Fd = 0;   // fat mobilisation coefficient
    Single k_Fg = 0;   // fat deposition coefficient
    Single al_travel = 0;
    Single E_P = 0, E_F = 0;
    Single Y_Pg = 0, Y_Fg = 0;
    Single Y_Pd = 0, Y_Fd = 0;
    Single E_UN = 0;
    Single E_D = 0;
    Single muB = 0;
    Single lamCH4ref = 0;
    Single fF_pas_CH4_ref = 0;
    Single fBN = 0;
    int Urine_events = 0;
    Single Urine_area = 0;
    Single W_kid_b = 0;  // derived
    int tau_Preg = 0;
    Single lam_Preg = 0;
    Single preg_E_fac = 0;  // derived: ME per kg of foetal growth
    Single k_foetus = 0;    // derived: foetal growth rate
    Single gam_Preg = 0;
    int n_foetus = 0;
    Single E_Lactose = 0;
    Single Y_L = 0;
    bool Implement_milk_mx = false;
    Single Ilact_al_1 = 0, Ilact_al_2 = 0;
    int Ilact_dymx = 0;
    Single Ilact_mx_sf = 0;
    int Flact_dy0 = 0;
    Single dWfd_lact_mx = 0;
    int lact_days = 0;
    Single fProtein_milk = 0, fFat_milk = 0, fLactose_milk = 0;
    Single E_milk_L = 0;       // derived: MJ per litre of milk
    Single E_milk_solids = 0;  // derived
    Single rho_milk = 0;
    Single fMilkSolids = 0;  // derived
    TElArrayS fNu_milk{};    // derived: carbon and nitrogen per litre
    Single dig_milk = 0;
    Single fP_crit = 0, fS_pas_ref = 0, dig_ref = 0;
    Single dig_h = 0, q_dig_I = 0;
    int intake_days_mx = 0;
    Single intake_days_sf = 0;
    Single Wpas_ref_I = 0;
    Single Wpas_h_I = 0;
    Single q_pas_I = 0;
    Single fn_Ipas_mx = 0, fn_Idig_mx = 0;  // derived normalisations
    Single gam_sub = 0;
    Single fF_mn = 0;
    int tf_sd_1 = 0, tf_sd_2 = 0;
    Single tf_f_1 = 0, tf_f_2 = 0;

    bool operator==(const TAnimalParams&) const = default;
};

// A supplement: fibre, protein and soluble fractions of its dry matter, the digestibility of its
// fibre and its total digestibility.
struct TAnimalSupp {
    Single fF = 0, fP = 0, fS = 0;
    Single digF = 0;
    Single digTot = 0;
};

// Feeding step codes of a feed order.
enum TFeedStep : int {
    fsNone = 0,
    fsPasture = 1,
    fsConcMin = 2,
    fsConcMax = 3,
    fsMRMin = 4,
    fsMRMax = 5,
    fsForage = 6
};

// Feed management of one physiological state in one month; amounts in kg C/animal/day.
struct TFeedMan_an {
    Single Conc_an_mn = 0, Conc_an_mx = 0;
    Single MR_an_mn = 0, MR_an_mx = 0;
    Single Frg_an_mx = 0;
    Single Itot_mx = 0;
    bool Implement_Itot_mx = false;
    TFeedOrderArrayI FeedOrder{};
};

// Weight-triggered feeding of a mature, dry, non-pregnant animal.
struct TFeedMan_Wt_an {
    bool AlwaysAvailable = false;
    Single W_an_start = 0, W_an_stop = 0;    // live weights (kg)
    Single W_pas_start = 0, W_pas_stop = 0;  // pasture masses (kg C/ha)
};

using TFeedMan = RArray<RArray<TFeedMan_an, 1, kMonths>, 1, kAnimalCategories>;
using TFeedMan_Wt = RArray<RArray<TFeedMan_Wt_an, 1, kMonths>, 1, kAnimalCategories>;

// The most an animal of a kind can weigh, eat, give and grow, each above the published records of
// its kind (the sources and how each was chosen: the workbook's range table,
// app/export_catalogues.cpp). A set whose birth or mature weight, or the most an animal of it can
// weigh (MostBody), passes its kind's is refused at load; a trading stock's purchase weight past it
// stops the run on the purchase; a run stops on the day an animal system passes one; and the
// workbook's weight, intake and milk columns end at them.
struct TAnimalCeilings {
    const char* kind;        // as a message names it: "sheep", "beef cattle", "dairy cattle"
    double liveWeight;       // kg
    double intake;           // dry matter, kg DM/animal/day
    double intakePerWeight;  // dry matter a day per kg of live weight
    double milk;             // L/animal/day
    // What an animal keeps up day after day: the intake per kg of live weight and the milk that the
    // best herds' animals reach, below the one record day's above. A run holds every animal system
    // to these, of one animal as of many: a system's animals are copies of one animal, which the
    // model runs for weeks on end where a record animal had one day. The record days stay the
    // workbook columns' ends.
    double herdIntakePerWeight;
    double herdMilk;  // L/animal/day
    // The day's gain of body (protein, fat and water; a conceptus is held to its birth weight
    // instead), kg/animal/day.
    double dailyGain;
};
// Sheep: above the heaviest on record (a Suffolk ram of 247.6 kg); that weight eating 4 % of itself
// a day; twice the intake a ewe suckling twins or a lamb eats for its weight; above the milk of the
// best milking ewes. A flock: the 7 % of its weight a suckling lamb eats at the most with the milk it
// drinks (a ewe suckling twins eats 6 %). The tests' breeding flock in rotation
// (app/tests/data/farms/sheep_breeding_rotation.ztsx, 150 ewes over its own year) has its lambs eat
// up to 4.2 % (its ewes 2.6 %), 4.2 % with twice its ewes, 5.1 % with four times and 5.4 % with
// eight, every run through; over the 30 years 1971-2000 of the tests' Dalby weather its lambs reach
// 6.1 %. A flock's milk: above the 3 to 3.5 L a day at which the best milking flocks' ewes peak. A
// day's gain: above the 0.5 to 0.6 kg of the best lambs.
inline constexpr TAnimalCeilings kSheepCeilings{"sheep", 250, 10, 0.12, 10, 0.07, 4, 0.8};
// Cattle, beef and dairy alike: above the heaviest on record (a steer of 2,267 kg); the intake that
// the record day's milk takes; over twice the intake for its weight at which a dairy cow's peaks;
// above the record day's milk (127.57 kg, about 124 L). A day's gain: above the best bulls' of
// performance tests. A beef herd: a quarter above the 4 % of its weight at which a high-yielding
// dairy cow's intake peaks; its mean milk above the 15 to 20 L a day at which the cows of the best
// milking beef breeds peak. A dairy herd: its mean intake 7 %: cows in condition eat at most 4 to
// 4.5 %, but cows far below the mature weight of their breed eat for their frame, not their weight,
// and a starved cow keeps half her mature protein (the model has no deaths): the dairy rotation
// stocked twice over, its cows down to about 300 kg of a set mature at 600, eats up to 6.6 % (20.4
// kg on 309 kg), and 46 cows fed the most concentrate 6.997 %, a hair under it; its mean milk above
// the 60 kg a day at which the cows of the best herds peak.
inline constexpr TAnimalCeilings kBeefCeilings{"beef cattle", 2300, 60, 0.10, 130, 0.05, 25, 3.5};
inline constexpr TAnimalCeilings kDairyCeilings{"dairy cattle", 2300, 60, 0.10, 130, 0.07, 70, 3.5};
// A pregnancy starts with a conceptus of at most this share of its young's birth weight, W_kid_b
// (the foetus reaches a tenth of its birth weight only about half way through a pregnancy, a calf's
// in its fifth month of nine and a lamb's in its third of five); and a foetus never passes its
// young's birth weight by more than this factor (the set's own foetus ends at its birth weight, and
// the two days a pregnancy may run over add at most a few percent).
inline constexpr double kConceptusShareOfBirthWeight = 0.1;
inline constexpr double kFoetusOverBirthWeight = 1.25;
// No animal's body is more than half fat: the fattest show cattle and sheep carry 40 to 45 %. A
// starving animal loses protein and water faster than fat, so that its fat's share rises (the model
// has no deaths: a starved grown animal keeps half its protein and lives on): a beef herd of the
// presets at 10 head a hectare, fed a ration half the year, passes it on a bare paddock. A grown
// animal's fat is bounded by what its full mature protein allows, so one that has lost protein, by
// its set's rates or by starving, and then eats well can pass it too, laying fat down.
inline constexpr double kMostFatShareOfBody = 0.5;
// The ceilings of a category (atSheep, atCattle, atDairy); any other category runs as sheep.
const TAnimalCeilings& AnimalCeilings(int category);

// Growth held over weeks: a day's gain within its ceiling, kept day after day, grows an animal no
// farm has. The mean gain of body (protein, fat and water, as the day's gain) of a system's animal
// over its last kGainSpanDays days is held to what animals of its kind and stage keep: young at foot
// (their dams' young, born and not yet weaned), growing (weaned, replacements, trading stock), grown
// (mature). The days are counted from the day the system's animal last changed in the herd's events
// (a birth, a purchase, a cohort moved in or out move a herd's mean, not an animal) or its stage.
enum TGrowthStage : int { gsYoungAtFoot, gsGrowing, gsGrown };
inline constexpr int kGainSpanDays = 30;
// The most mean gain of body over kGainSpanDays, kg/animal/day, by stage; each the far end of what
// is measured, with a margin (the presets' own: AnimalCeilingMargins).
struct TSpanGainCeilings {
    double youngAtFoot, growing, grown;
    double Of(TGrowthStage stage) const {
        return stage == gsYoungAtFoot ? youngAtFoot : stage == gsGrowing ? growing : grown;
    }
};
// Sheep. Young at foot: the fastest suckled lambs, singles of the meat breeds (Texel, Suffolk and
// their crosses) on the best pasture or creep fed, gain 0.4 to 0.5 kg a day to weaning. Growing: the
// best ram lambs of performance tests gain about 0.6 to 0.7 kg a day over a test, feedlot lambs 0.3
// to 0.5. Grown: ewes regaining condition on good pasture after lactation or a drought gain 0.2 to
// 0.3 kg a day (the tests' breeding rotation's ewes 0.34 kg over a month on Dalby's weather).
inline constexpr TSpanGainCeilings kSheepSpanGain{0.6, 0.75, 0.5};
// Cattle, beef and dairy alike (a dairy herd's calves are reared and grown for beef as any).
// Young at foot: the fastest suckled beef calves (Charolais, Simmental, creep fed) gain 1.2 to 1.5 kg
// a day to weaning (NRC, Nutrient Requirements of Beef Cattle, 2000). Growing: the best bulls of
// performance tests gain 2.5 to 3 kg a day over a test of 100 to 140 days, the best feedlot steers 2
// to 2.5. Grown: thin cows fed to regain condition (cull cows on high-energy rations) gain 1.5 to 2
// kg a day over weeks (the beef test farm's cows 1.34 kg over a month on Ruakura's weather).
inline constexpr TSpanGainCeilings kCattleSpanGain{1.8, 3.2, 2.5};
// The span's ceilings of a category (AnimalCeilings' kinds; dairy cattle as beef).
const TSpanGainCeilings& SpanGainCeilings(int category);
// The stage as the messages name it with the kind: "beef cattle young at foot", "growing sheep".
std::string StageOfKind(TGrowthStage stage, const TAnimalCeilings& ceilings);

// The most of each part of its body an animal of a set can carry, kg: protein at the mature W_Pmx,
// water at W_Hmx, fat at the larger of the mature W_Fmx_opt and W_Fmx_mx (a pregnant or lactating
// animal lays fat down to the latter), and the largest foetus, which starts at W_kid_b
// exp(-k_foetus tau_Preg) and grows at most k_foetus of itself a day for at most tau_Preg + 2 days:
// W_kid_b exp(max(2 k_foetus, -k_foetus tau_Preg)). The live weight is their sum, which is more than
// the mature weight Wmx_opt a set names.
struct TBodyEnds {
    double liveWeight, protein, water, fat;
};
TBodyEnds MostBody(const TAnimalParams& p);

// The whole farm's default feed management, the same in every month.
void SetDefaultFeedMan(TFeedMan& growing, TFeedMan& mature, TFeedMan& lact, TFeedMan& preg, TFeedMan_Wt& wt);

// Fills in a supplement's soluble fraction and fibre digestibility from its fibre, protein and total
// digestibility (soluble matter and protein are taken as 85 % digestible).
void CompleteAnimalSupp(TAnimalSupp& supp);

// The metabolisable energy a litre of milk costs: its energy over the yield of lactation, less the
// urea energy its N spares. Not above 0, milk would cost nothing and come out negative.
Single MilkEnergyCost(const TAnimalParams& p);

struct TAnimalVars {
    Single W_P = 0, W_F = 0, W_H = 0, W = 0;
    Single W_foetus = 0;
    Single dW_P_pot = 0, dW_P_decay = 0, dW_P_net = 0;
    Single dW_F_opt = 0, dW_F_mx = 0, dW_F_net = 0, dW_foetus_net = 0;
    Single ME_P_growth = 0, ME_P_growth_req = 0, ME_P_decay = 0, ME_P_maint = 0, ME_P_maint_req = 0,
           ME_P_maint_net_req = 0, ME_P_maint_net = 0, ME_F_growth_mx_req = 0, ME_F_growth_opt_req = 0,
           ME_F = 0, ME_lact_mx_req = 0, ME_travel = 0, ME_travel_req = 0, ME_preg = 0, ME_preg_req = 0,
           ME_lact = 0;
    Single Milk = 0, Milk_mx = 0;  // L/day
    Single Milk_solids = 0;        // kg/day
    Single ME_intake_opt_req = 0, ME_intake_mx_req = 0, ME_intake_maint_net_req = 0;
    Single dig_tot = 0;
    TElArrayS Balance{};
};

struct TAnimalPastureInputs {
    int NoSp = 0;
    TElArraySps Wpasture_live_leaf{}, Wpasture_live_sheath{}, Wpasture_dead_leaf{},
        Wpasture_dead_sheath{};  // kg/ha by element and species
    TAnimalSpArrayS pref_sp{}, pref_sp_live{}, pref_sp_leaf{};
    TAnimalSpArrayS fF_leaf_live{}, fF_leaf_dead{}, fF_sheath_live{}, fF_sheath_dead{};
    TAnimalSpArrayS fP_leaf_live{}, fP_leaf_dead{}, fP_sheath_live{}, fP_sheath_dead{};
    TAnimalSpArrayS fS_leaf_live{}, fS_leaf_dead{}, fS_sheath_live{}, fS_sheath_dead{};
    TAnimalSpArrayS digF_pas_live{}, digF_pas_dead{};
    Single Wpasture_tot = 0;  // kg C/ha
    Single dig_pas_tot = 0;   // derived: digestibility of the pasture as eaten
};

// The day's intakes; per animal in kg/animal/day, per hectare in kg/ha/day.
struct TAnimalIntake {
    TElArraySps Intake_live_leaf_ha{}, Intake_live_sheath_ha{}, Intake_dead_leaf_ha{},
        Intake_dead_sheath_ha{};
    Single Intake_pas_an_mx = 0;
    TElArrayS Intake_pas_ha{}, Intake_pas_an{};
    Single ME_intake_pas_an = 0;
    TElArrayS Intake_frg_ha{}, Intake_frg_an{};
    Single ME_intake_frg_an = 0;
    TElArrayS Intake_conc_ha{}, Intake_conc_an{};
    RArray<Single, 1, 2> ME_intake_conc_an{};
    TElArrayS Intake_MR_ha{}, Intake_MR_an{};
    RArray<Single, 1, 2> ME_intake_MR_an{};
    Single Intake_milk = 0, Intake_milk_req = 0;  // L/day
    TElArrayS Intake_milk_an{}, Intake_milk_ha{};
    Single ME_intake_milk_an = 0;
    TElArrayS Intake_tot_ha{}, Intake_tot_an{};
    Single ME_intake_an = 0;
    Single Intake_pas_frac = 0;
};

struct TAnimalOutputs {
    TElArrayS Nu_dung{}, Nu_urine{};                // kg/animal/day
    Single Resp_C = 0, Resp_CO2 = 0, Resp_CH4 = 0;  // kg C/animal/day
};

// Reference pasture intake at 101 points of growth from birth to maturity.
struct TAnimalI_Wref {
    Single phi_ref = 0;
    RArray<Single, 0, 100> arrWP{}, arrW{}, arr_I_pas_ref{};
    Single Imx_pas_ref = 0;
};

// What the feed-quality function gives for a feed.
struct TFeedEnergy {
    Single dig = 0;   // digestibility
    Single ECH4 = 0;  // methane energy, MJ per kg dry matter
    Single phi = 0;   // metabolisable energy, MJ per kg C
};

class TQXanimal final : public TQXclass {
public:
    // type 1 Sheep, 2 Cattle, 3 Dairy; any other value gives the sheep preset.
    explicit TQXanimal(int type);

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetZTOptions(const TZTOptions& value) override;
    void Init() override;
    void SetToday(TDateTime date) override;

    // Stores the parameters and derives the dependent ones.
    void SetParams(const TAnimalParams& value);
    void SetConc(const TAnimalSupp& value);
    void SetMR(const TAnimalSupp& value);
    void SetForage(const TAnimalSupp& value);
    void SetPreg(bool value);
    void SetLact(bool value);
    void SetIntake(const TAnimalIntake& value) { FIntake = value; }
    void SetPastureInputs(const TAnimalPastureInputs& value);
    void DoBirth();
    void DoMaturity();

    // Daily step, in the order the whole farm calls it after SetToday and SetPastureInputs.
    void InitDay();
    void RunOneDay();
    // Growth on a prescribed energy intake, without feed.
    void GrowSimple();

    // Feed quality and responses.
    TFeedEnergy CalcFeedEnergy(Single fF, Single fP, Single fS, Single digF) const;
    Single fn_I_dig_sf(Single D) const;
    Single fn_I_Wpas_sf(Single W) const;
    Single fn_Iage(int days) const;
    Single fn_IWref(Single W_P) const;
    Single fn_ILact(int day) const;
    Single fn_FLact(int day) const;
    Single fn_trample() const;
    // The trampling factor of this system's animals at a stocking density (animals/ha) of the
    // paddock: what every animal on it tramples, whichever system it belongs to.
    Single fn_trample(Single sd) const;
    Single CalcMEtravel(Single weight) const;
    Single Calc_dW_P_pot(Single W_P) const;
    Single CalcWF_limits() const;

    // Parts of the daily step.
    void CalcIntakeLimits();
    void CalcIntake();
    void CalcIntakePastureComponents();
    void CalcIntakePerHa();
    Single CalcMEintake() const;
    void CalcMEreq();
    void Grow();
    bool GrowLact();
    void CalcDynamics();

    // Published properties.
    int AnimalType() const { return FAnimalType; }
    int CoreAnimalType() const { return FCoreAnimalType; }
    const std::vector<std::string>& Names() const { return FNames; }
    std::vector<std::string>& Names() { return FNames; }
    // The category whose rules a user-defined set follows (0..3).
    void SetCoreAnimalType(int value) { FCoreAnimalType = value; }
    const TAnimalParams& Params() const { return FParams; }
    const TAnimalVars& Vars() const { return FVars; }
    TAnimalVars& Vars() { return FVars; }
    Single SD() const { return FSD; }
    void SetSD(Single value) { FSD = value; }
    Single SD_tot() const { return FSD_tot; }
    void SetSD_tot(Single value) { FSD_tot = value; }
    int Age() const { return FAge; }
    void SetAge(int value) { FAge = value; }
    const TAnimalIntake& Intake() const { return FIntake; }
    const TAnimalI_Wref& I_Wref() const { return FI_Wref; }
    const TAnimalOutputs& Outputs() const { return FOutputs; }
    bool OnPdk() const { return FOnPdk; }
    void SetOnPdk(bool value) { FOnPdk = value; }
    const TAnimalPastureInputs& PastureInputs() const { return FPasInputs; }
    Single WPasResidual() const { return FWPasResidual; }
    void SetWPasResidual(Single value) { FWPasResidual = value; }
    const TAnimalSupp& Conc() const { return FConc; }
    const TAnimalSupp& MR() const { return FMR; }
    const TAnimalSupp& Forage() const { return FForage; }
    const TFeedMan_an& FeedMan_Lact() const { return FFeedMan_Lact; }
    void SetFeedMan_Lact(const TFeedMan_an& value) { FFeedMan_Lact = value; }
    const TFeedMan_an& FeedMan_Preg() const { return FFeedMan_Preg; }
    void SetFeedMan_Preg(const TFeedMan_an& value) { FFeedMan_Preg = value; }
    const TFeedMan_an& FeedMan_Growing() const { return FFeedMan_Growing; }
    void SetFeedMan_Growing(const TFeedMan_an& value) { FFeedMan_Growing = value; }
    const TFeedMan_an& FeedMan_Mature() const { return FFeedMan_Mature; }
    void SetFeedMan_Mature(const TFeedMan_an& value) { FFeedMan_Mature = value; }
    const TFeedMan_Wt_an& FeedMan_wt() const { return FFeedMan_wt; }
    void SetFeedMan_wt(const TFeedMan_Wt_an& value) { FFeedMan_wt = value; }
    const TFeedMan_an& FeedMan_an() const { return FFeedMan_an; }
    int MEintakeStrategy() const { return FMEintakeStrategy; }
    void SetMEintakeStrategy(int value) { FMEintakeStrategy = value; }
    Single MEintake_sf() const { return FMEintake_sf; }
    void SetMEintake_sf(Single value) { FMEintake_sf = value; }
    bool Mature() const { return FMature; }
    void SetMature(bool value) { FMature = value; }
    Single MEintakeMature_req() const { return FMEintakeMature_req; }
    Single MEintakePregMx_req() const { return FMEintakePregMx_req; }
    bool IncludeGrowth() const { return FIncludeGrowth; }
    void SetIncludeGrowth(bool value) { FIncludeGrowth = value; }
    bool Preg() const { return FPreg; }
    int PregDay() const { return FPregDay; }
    bool Lact() const { return FLact; }
    int LactDay() const { return FLactDay; }
    Single I_an_WPref() const { return FI_an_WPref; }

    // The day's working values, read by the whole farm and its outputs.
    bool RunningGrowSimple = false;
    Single WF_mn = 0, WF_mx = 0, WF_opt = 0;
    Single ME_fat_avail = 0;
    bool FeedSupp = false;
    Single pref_sum = 0;
    bool StopFeeding = false;
    RArray<Single, 1, 2> I_an_conc{};
    Single I_an_conc_mx = 0;
    RArray<Single, 1, 2> I_an_MR{};
    Single I_an_MR_mx = 0;
    Single I_an_frg = 0, I_an_frg_mx = 0;
    Single I_supp_tot = 0;
    Single I_an_pas = 0, I_an_tot = 0;
    Single fn_ILact_sf = 0;
    Single fF_pas_net = 0, fP_pas_net = 0, fS_pas_net = 0;
    Single phi_pas_ME = 0, phi_conc_ME = 0, phi_MR_ME = 0, phi_frg_ME = 0;
    Single ECH4_coeff_pas = 0, ECH4_coeff_conc = 0, ECH4_coeff_MR = 0, ECH4_coeff_frg = 0;
    TElArrayS W_start{};

private:
    // Keeps a supplement completed as the setters do, with its energy and methane coefficients.
    void StoreSupp(TAnimalSupp& target, const TAnimalSupp& value, Single& phi, Single& ech4);
    int FAnimalType = 0;
    int FCoreAnimalType = 0;
    std::vector<std::string> FNames;
    TAnimalParams FParams;
    TAnimalVars FVars;
    Single FSD = 0;
    Single FSD_tot = 0;
    int FAge = 0;
    TAnimalIntake FIntake;
    TAnimalOutputs FOutputs;
    bool FOnPdk = false;
    TAnimalI_Wref FI_Wref;
    TAnimalPastureInputs FPasInputs;
    Single FWPasResidual = 0;
    int FMEintakeStrategy = 0;
    bool FIncludeGrowth = false;
    Single FMEintake_sf = 0;
    bool FMature = false;
    Single FMEintakeMature_req = 0;
    Single FMEintakePregMx_req = 0;
    bool FPreg = false;
    int FPregDay = 0;
    bool FLact = false;
    int FLactDay = 0;
    TAnimalSupp FConc, FMR, FForage;
    TFeedMan_an FFeedMan_Lact, FFeedMan_Preg, FFeedMan_Growing, FFeedMan_Mature;
    TFeedMan_Wt_an FFeedMan_wt;
    TFeedMan_an FFeedMan_an;
    Single FI_an_WPref = 0;

    // Feeding steps of CalcIntake, each doing nothing once feeding has stopped for the day.
    void FeedPasture();
    void FeedSupplement(int code);
    void FeedMilk();
    // Caps the step just taken at the energy and total-intake limits; then, unless feeding has
    // stopped, shrinks the remaining capacities by the share of the step's capacity it used.
    void FinishStep(Single& amount, Single& me, Single phi, Single capacity, bool supplement);
    void ScaleIntakeLimits(Single factor);
    // Protein, fat, water, weight and foetus after the day's energy has been shared out.
    void ApplyGrowth(Single fatChange);
};

// "" when the animal's day (its live weight, its dry-matter intake, absolute and per kg of its
// weight, and its milk, as the workbook records them) lies within the ceilings; else the first it
// passes, with its value and the ceiling. A value that is not a number passes every ceiling.
// Intake per kg and milk are held to what an animal keeps up (herdIntakePerWeight, herdMilk),
// whatever the system's number of `animals`, which the text names when there is more than one.
std::string PastCeiling(const TQXanimal& animal, const TAnimalCeilings& ceilings, int animals = 1);

// What a run stops with when animal system `system`'s day is past what `past` says.
std::string SystemPastCeiling(int system, const TAnimalCeilings& ceilings, const std::string& past);

// "" when a day's gain of body (kg an animal) lies within the kind's ceiling; else the gain and the
// ceiling. A gain that is not a number passes it.
std::string PastDailyGain(double gain, const TAnimalCeilings& ceilings);

// "" when young at foot weigh no more than their dams, of system damSystem;
// else both weights.
std::string YoungPastDam(const TQXanimal& young, const TQXanimal& dam, int damSystem);

// "" when the animal is not pregnant or its conceptus lies within what its young's birth weight
// allows: on the day it is conceived (pregnancy day 0) a small share of it, on every later day a
// little above it; else the conceptus and its ceiling.
std::string PastConceptus(const TQXanimal& animal);

// "" when the animal's fat is at most kMostFatShareOfBody of its body (protein, fat and water, not
// a conceptus); else the body, the fat and the bound.
std::string PastFatShare(const TQXanimal& animal);

// "" when a system's mean gain of body a day over the last kGainSpanDays days (kg an animal) lies
// within its kind's ceiling for the stage; else the gain, the span, the ceiling, the kind and the
// stage. A gain that is not a number passes it.
std::string PastSpanGain(double meanGain, TGrowthStage stage, int category);

// An animal's protein, fat and water, kg.
struct TBodyParts {
    double protein = 0, fat = 0, water = 0;
};
TBodyParts BodyPartsOf(const TQXanimal& animal);

// What a run stops with when animal system `system`'s fat is past kMostFatShareOfBody (`past`,
// PastFatShare's text), naming what drove it as its last `days` days show it, `then` its body
// `days` days before today: starving, when its protein fell and its fat did not rise (protein and
// water lost faster than fat, so that the fat's share rises), with what it eats against its upkeep;
// else its set, laying down fat on what protein it has. With no day before today (days 0) the set.
std::string SystemPastFatShare(int system, const TAnimalCeilings& ceilings, const std::string& past,
                               const TQXanimal& animal, const TBodyParts& then, int days);

}  // namespace model
