#pragma once
// A second, independent transcription of the animal system's daily routines, typed from the
// routines' description without reading the model's source. Each function takes the routine's
// inputs and returns its outputs; the trace tests feed them the model's own inputs of sampled days
// and compare. Arithmetic is single precision step by step, as the model stores its quantities.
#include "model/animal.h"

namespace reference {

using model::Single;

// The animal's state and switches a routine reads.
struct AnimalIn {
    model::TAnimalParams p;
    model::TAnimalVars v;
    bool includeGrowth = false;
    bool mature = false;
    bool preg = false;
    int pregDay = 0;
    bool lact = false;
    int lactDay = 0;
    Single MEintakeMature_req = 0;
    // Working values of the day.
    Single WF_mn = 0, WF_mx = 0, WF_opt = 0;
    Single ME_fat_avail = 0;
    Single ME_intake_an = 0;
};

// Requirements and working values after the day's requirement calculation.
struct MEreqOut {
    model::TAnimalVars v;
    Single WF_mn = 0, WF_mx = 0, WF_opt = 0;
    Single ME_fat_avail = 0;
};

// State after growth: the record, whether pregnancy goes on, and (lactation) whether the
// lactation routine handled the day.
struct GrowOut {
    model::TAnimalVars v;
    bool preg = false;
    bool handled = true;
};

Single RiseToOne(Single x, Single lo, Single hi, Single q);
Single PeakCurve(Single x, Single x_peak, Single a);

model::TFeedEnergy FeedEnergy(const model::TAnimalParams& p, Single fF, Single fP, Single fS, Single digF);
Single Fn_I_dig_sf(const model::TAnimalParams& p, Single D);
Single Fn_I_Wpas_sf(const model::TAnimalParams& p, Single W);
Single Fn_Iage(const model::TAnimalParams& p, bool mature, int days);
Single Fn_IWref(const model::TAnimalI_Wref& ref, bool mature, bool includeGrowth, Single W_P);
Single Fn_ILact(const model::TAnimalParams& p, int day);
Single Fn_FLact(const model::TAnimalParams& p, int day);
Single Fn_trample(const model::TAnimalParams& p, bool onPdk, Single SD);
Single CalcWF_limits(const model::TAnimalParams& p, bool mature, Single W_P);

MEreqOut CalcMEreq(const AnimalIn& in);
GrowOut Grow(const AnimalIn& in);
GrowOut GrowLact(const AnimalIn& in);

// The day's intake: inputs of the feeding steps and what they leave.
struct IntakeIn {
    model::TAnimalParams p;
    model::TFeedMan_an feedMan;
    bool feedSupp = false;
    bool mature = false;
    bool lact = false;
    Single SD = 0, SD_tot = 0;
    Single Wpasture_tot = 0, WPasResidual = 0;
    Single pref_sum = 0;
    Single phi_pas_ME = 0, dig_pas_tot = 0;
    Single phi_conc_ME = 0, phi_MR_ME = 0, phi_frg_ME = 0;
    Single ME_intake_mx_req = 0;
    Single Intake_milk = 0;  // handed in before the day
    // Capacities from the intake limits.
    Single I_an_WPref = 0, I_an_conc_mx = 0, I_an_MR_mx = 0, I_an_frg_mx = 0;
};

struct IntakeOut {
    Single I_an_pas = 0;
    Single Intake_pas_an_mx = 0;
    Single ME_intake_pas_an = 0;
    Single I_an_conc[2]{}, I_an_MR[2]{};
    Single ME_conc[2]{}, ME_MR[2]{};
    Single I_an_frg = 0, ME_frg = 0;
    Single I_supp_tot = 0;
    bool stopFeeding = false;
    Single Intake_milk = 0, Intake_milk_req = 0;
    Single milk_an_C = 0, milk_an_N = 0, milk_ha_C = 0, milk_ha_N = 0;
    Single ME_intake_milk_an = 0;
    Single I_an_WPref = 0, I_an_conc_mx = 0, I_an_MR_mx = 0, I_an_frg_mx = 0;
};

// Intake limits of the day: reference intake and supplement capacities.
struct IntakeLimitsOut {
    Single I_an_WPref = 0, I_an_conc_mx = 0, I_an_MR_mx = 0, I_an_frg_mx = 0;
};
IntakeLimitsOut CalcIntakeLimits(const AnimalIn& in, const model::TAnimalI_Wref& ref, int age,
                                 Single fn_ILact_sf, const model::TAnimalSupp& conc,
                                 const model::TAnimalSupp& mr, const model::TAnimalSupp& frg);

IntakeOut CalcIntake(const IntakeIn& in);

// Excreta, respiration and balances of the day.
struct DynamicsIn {
    model::TAnimalParams p;
    model::TAnimalVars v;  // after growth
    model::TAnimalIntake intake;
    model::TElArrayS W_start{};
    bool preg = false;
    bool lact = false;
    bool includeNutrient = false;
    Single ECH4_pas = 0, ECH4_conc = 0, ECH4_MR = 0, ECH4_frg = 0;
};

struct DynamicsOut {
    model::TAnimalOutputs out;
    Single Milk = 0, Milk_solids = 0;
    model::TElArrayS Balance{};
};

DynamicsOut CalcDynamics(const DynamicsIn& in);

// What the animals eat of each species part, per hectare, from what is on offer.
struct PastureComponentsOut {
    model::TElArraySps live_leaf{}, live_sheath{}, dead_leaf{}, dead_sheath{};
    model::TElArrayS pas_ha{}, pas_an{};
};
PastureComponentsOut CalcIntakePastureComponents(const model::TAnimalPastureInputs& pas, Single pref_sum,
                                                 Single SD, Single I_an_pas, bool includeNutrient);

// The diet on offer as eaten by preference.
struct PastureDietOut {
    Single pref_sum = 0;
    Single fF = 0, fP = 0, fS = 0, digF = 0;
    model::TFeedEnergy energy;
};
PastureDietOut PastureDiet(const model::TAnimalParams& p, const model::TAnimalPastureInputs& pas);

}  // namespace reference
