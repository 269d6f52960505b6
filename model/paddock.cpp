/*
 * Simulates one paddock, which owns its plants by slot, a tree, and the water and nutrient models
 * of its soil, and carries data between them. Init prepares the parts for a run; each day SetToday
 * hands out the weather and shares the light, RunOneDay runs plants, water and nutrients in that
 * order, and CalcMassBalance closes the day's account. Plant results are gathered in FVars, where
 * index 0 stands for the whole paddock. Cutting, harvesting, burning and grazing change the plants
 * and then rebuild FVars, because later steps read it. FBalVars holds the yearly carbon and
 * nitrogen account beside figures of the day.
 */
#include "model/paddock.h"

#include <algorithm>
#include <cmath>

#include "model/carbon_constants.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

namespace model {

namespace {

using X = Extended;

// A carbon mass in kg C/m². At or below it a tissue counts as absent, so that no ratio is formed
// from rounding remains.
constexpr Single kTinyMass = 1e-10f;
constexpr X kSheathLAIperC = 22.222222L;  // sheath area index per kg C/m²
// A tissue's fibre fraction never falls below this; its protein and soluble fractions share the rest.
constexpr X kLeastFibre = 0.05L;

// a/b, or 0 when the weight b is not above the threshold: a mean over no weight is no mean.
X Share(X a, X b, X threshold = 0) {
    // The test is strict: Share(3, 4) is 0.75 and Share(3, 0) is 0.
    return b > threshold ? a / b : 0;
}

// A slot's plant in the canopy layer list: its range and its leaf area per layer.
struct CanopyPlace {
    // Layers are counted from the top of the canopy downwards. Every plant reaches the lowest
    // layer, and a shorter plant starts at a higher number.
    int start = 0;
    int end = 0;
    Single dL = 0;
};

}  // namespace

// ---- Composition ----------------------------------------------------------------------------

TQXPaddock::TQXPaddock(TClimate* climate) : FClimate(climate) {
    // The paddock starts as a pasture with one species, in slot 1. The other slots and the tree
    // get their objects as well, since Init, Assign and SetZTOptions go through all slots without
    // a null check.
    FNoPlantSpecies = 1;
    FSpNames = {"Total"};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        FSpeciesUsed_ps[ps] = false;
        if (ps <= kPastureSlotLast) {
            const int type = ps == 1 ? 7 : ps == 2 ? 11 : 1;
            FPlant[ps] = std::make_unique<TQXPlant>(type, kPlantKindPasture);
        } else {
            FPlant[ps] = std::make_unique<TQXPlant>(ps == kCropSlotLast ? 4 : 1, kPlantKindCrop);
        }
        FImplement_ps[ps] = ps == 1;
        FSpeciesUsed_ps[ps] = ps == 1;
        TQXPlant& p = *FPlant[ps];
        // The climate is borrowed, not owned, and has to outlive the paddock and its plants.
        p.Climate = FClimate;
        const auto& names = p.Names();
        const int type = p.PlantType();
        // A type outside the name list gets an empty name, so that entry ps of the list still
        // belongs to slot ps after the leading "Total".
        FSpNames.push_back(type >= 0 && type < static_cast<int>(names.size()) ? names[type] : std::string());
        TPlantParams params = p.Params();
        // The species count is 1 at this point, so the default starting masses come through
        // unchanged.
        params.Wsh_0 = static_cast<Single>(static_cast<X>(params.Wsh_0) / FNoPlantSpecies);
        params.Wr_0 = static_cast<Single>(static_cast<X>(params.Wr_0) / FNoPlantSpecies);
        p.SetParams(params);
    }
    FCropPdk = false;
    FTree = std::make_unique<TQXPlant>(1, kPlantKindPasture);
    FTree->Climate = FClimate;
    FWater = std::make_unique<TQXwater>(2);
    FNutrient = std::make_unique<TQXnutrient>(2);
    SetDefs();
    // 1 means no inhibition.
    FNI_inhib = 1;
}

TQXPaddock::~TQXPaddock() = default;

void TQXPaddock::SetDefs() {
    TQXclass::SetDefs();
    FParams = TPaddockParams{};
}

// Hands the paddock's stored options to all parts, in use or not, so that a slot switched on later
// agrees with the rest on what is simulated.
void TQXPaddock::SetZTOptions(const TZTOptions& value) {
    TQXclass::SetZTOptions(value);
    for (int ps = 1; ps <= kMaxSlots; ++ps) FPlant[ps]->SetZTOptions(FZTOptions);
    FTree->SetZTOptions(FZTOptions);
    FWater->SetZTOptions(FZTOptions);
    FNutrient->SetZTOptions(FZTOptions);
}

// Throws on a slot outside 1 to kMaxSlots but does not ask whether the slot is active; callers use
// ActivePlant for that.
TQXPlant& TQXPaddock::Plant(int ps) {
    if (ps < 1 || ps > kMaxSlots) throw rtl::EArgumentError("No plant slot " + std::to_string(ps));
    return *FPlant[ps];
}

const TQXPlant& TQXPaddock::Plant(int ps) const {
    if (ps < 1 || ps > kMaxSlots) throw rtl::EArgumentError("No plant slot " + std::to_string(ps));
    return *FPlant[ps];
}

// A slot is active only if it is switched on and of the paddock's own kind, so a pasture slot left
// on in a crop paddock is ignored. The loops that run or add up plants rely on this test. A slot
// out of range is simply not active, with no exception.
bool TQXPaddock::ActivePlant(int ps) const {
    if (ps < 1 || ps > kMaxSlots) return false;
    const bool ofKind = FCropPdk ? ps >= kCropSlotFirst : ps <= kPastureSlotLast;
    return ofKind && FImplement_ps[ps];
}

// A crop paddock counts as one species however many crop slots are on. A pasture with slots 1 and
// 3 on counts 2, and with none on it counts 0.
void TQXPaddock::CountSpecies() {
    if (FCropPdk) {
        FNoPlantSpecies = 1;
        return;
    }
    FNoPlantSpecies = 0;
    for (int ps = kPastureSlotFirst; ps <= kPastureSlotLast; ++ps)
        FNoPlantSpecies += FImplement_ps[ps] ? 1 : 0;
}

void TQXPaddock::SetImplement_ps(bool value, int ps) {
    Plant(ps);  // checks the slot
    FImplement_ps[ps] = value;
    // Switching a slot off does not clear its used mark, so the mark also covers species dropped
    // during a run. Init sets the marks of a pasture paddock anew.
    if (value) FSpeciesUsed_ps[ps] = true;
    CountSpecies();
}

// Rebuilt on each call, because a slot's plant type may have changed since the last one. The
// reference points to a member that the next call rewrites.
const std::vector<std::string>& TQXPaddock::GetSpNames() {
    FSpNames = {"Total"};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        const auto& names = FPlant[ps]->Names();
        const int type = FPlant[ps]->PlantType();
        FSpNames.push_back(type >= 0 && type < static_cast<int>(names.size()) ? names[type] : std::string());
    }
    return FSpNames;
}

// Copies the state of the source's plants, tree, water and nutrient models into this paddock's own
// objects, so the two paddocks share no part. A source that is not a paddock gives only what the
// base class copies.
void TQXPaddock::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    const auto* s = dynamic_cast<const TQXPaddock*>(source);
    if (s == nullptr || s == this) return;
    FCutYield = s->FCutYield;
    FCropYield = s->FCropYield;
    FVars = s->FVars;
    FBalVars = s->FBalVars;
    FParams = s->FParams;
    FImplement_ps = s->FImplement_ps;
    FSpeciesUsed_ps = s->FSpeciesUsed_ps;
    FNoPlantSpecies = s->FNoPlantSpecies;
    FSpNames = s->FSpNames;
    FSD = s->FSD;
    FBalanceStarted = s->FBalanceStarted;
    for (int ps = 1; ps <= kMaxSlots; ++ps) FPlant[ps]->Assign(s->FPlant[ps].get());
    FCropPdk = s->FCropPdk;
    FTree->Assign(s->FTree.get());
    FWater->Assign(s->FWater.get());
    FNutrient->Assign(s->FNutrient.get());
}

// Adds to the day's respiration instead of setting it, so several animal systems can report on the
// same day; SetToday clears the sums. Head per hectare becomes head per m²: 20 animals/ha
// breathing out 1.5 kg C each add 0.003 kg C/m².
void TQXPaddock::SetAnimalInputs(const TNuAnimalInputs& in) {
    FNutrient->SetAnimalInputs(in);
    const X perM2 = static_cast<X>(in.an_ha) * 1e-4L;
    FBalVars.Cresp_An_pdk_C = static_cast<Single>(FBalVars.Cresp_An_pdk_C + perM2 * in.anResp_C);
    FBalVars.Cresp_An_pdk_CO2 = static_cast<Single>(FBalVars.Cresp_An_pdk_CO2 + perM2 * in.anResp_CO2);
    FBalVars.Cresp_An_pdk_CH4 = static_cast<Single>(FBalVars.Cresp_An_pdk_CH4 + perM2 * in.anResp_CH4);
}

void TQXPaddock::Set_fn_trample(Single value) {
    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (ActivePlant(ps)) FPlant[ps]->Setfn_trample(value);
}

// ---- Run start ------------------------------------------------------------------------------

void TQXPaddock::Init() {
    TQXclass::Init();
    // The water model holds the soil description. Plants and nutrients are given the same one
    // below, so that their layers agree.
    FSoilParams = FWater->SoilParams();
    if (FCropPdk) {
        FNoPlantSpecies = 1;
    } else {
        CountSpecies();
        // Forgets the species used in an earlier run and keeps only those the new run starts with.
        for (int ps = kPastureSlotFirst; ps <= kPastureSlotLast; ++ps)
            FSpeciesUsed_ps[ps] = FImplement_ps[ps];
    }
    FCropYield = TPlantCropYieldVars{};

    // Slope and flow length belong to the paddock's parameters and must reach the water model
    // before its Init. The record is read, changed and written back so that its other fields
    // survive.
    TWaterParams wp = FWater->Params();
    wp.inclination = FParams.inclination;
    wp.LatFlowLength = FParams.LatFlowLength;
    FWater->SetParams(wp);
    const TWaterParams& w = FWater->Params();
    TPlant_WaterParams plantWater{};
    plantWater.thW = w.th_w;
    plantWater.thFC = w.th_fc;
    plantWater.thSat = w.th_sat;

    // Inactive slots also get climate, soil and water limits, while only active ones are
    // initialised, with the number of species they share the paddock with.
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        TQXPlant& p = *FPlant[ps];
        p.Climate = FClimate;
        p.SetImplementMono(false);
        p.SetSoilParams(FSoilParams);
        p.SetWaterParams(plantWater);
        if (ActivePlant(ps)) p.Init(FNoPlantSpecies);
        p.CalcTempStress();
    }
    ReSetLeafStage();

    // The tree has no Init of its own here: it gets defaults for its cover and a root
    // distribution. In the daily run only its transpiration is worked out, beside the light its
    // cover takes.
    if (FParams.ImplementTree) {
        FTree->SetDefs_Tree(FParams.TreeCover);
        FTree->Climate = FClimate;
        FTree->SetImplementMono(false);
        FTree->SetSoilParams(FSoilParams);
        FTree->SetWaterParams(plantWater);
        FTree->SetRootDistnArray();
    }

    FWater->Init();
    // Built from an empty record with the soil's water limits. The daily steps read this
    // environment back and change only fields of the day, so the limits set here last for the
    // whole run.
    TNuEnv env{};
    env.thAD = w.th_ad;
    env.thW = w.th_w;
    env.thFC = w.th_fc;
    env.thSat = w.th_sat;
    FNutrient->SetEnv(env);
    FNutrient->SetSoilParams(FSoilParams);
    FNutrient->Init();

    // What the animals ate is recorded from the paddock every day, in a run without animals too:
    // a run must not start with what the previous run's animals ate on its last day.
    FAnIntake_pas = FAnIntake_frg = FAnIntake_conc = FAnIntake_MR = 0;
    // Nor with the inhibition of an inhibitor put on in the previous run: the schedules set it
    // only on paddocks that take part in them.
    FNI_inhib = 1;
    // Makes the first SetToday open a balance even when the run starts in the middle of a year.
    FBalanceStarted = false;
    // The first SetToday already needs the root totals per layer, before any day has been run.
    CalcPaddockVars();
}

// ---- Day set-up -----------------------------------------------------------------------------

TElArrayS TQXPaddock::PaddockTotal() const {
    // The paddock's stock is the soil plus the shoots and roots of the active plants; the tree is
    // left out. Carbon comes first in the loop, so leaving it when nutrients are off keeps the
    // carbon total and a nitrogen of 0.
    const TElArrayS soil = FNutrient->fn_Wnu_tot();
    TElArrayS total{};
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        X sum = soil[el];
        for (int ps = 1; ps <= kMaxSlots; ++ps)
            if (ActivePlant(ps))
                sum += static_cast<X>(FPlant[ps]->Vars().Wshoot[el]) + FPlant[ps]->Vars().Wroot[el];
        total[el] = static_cast<Single>(sum);
    }
    return total;
}

// Takes the opening stock from the current state, so it must run before the day's processes change
// anything. It also wipes last year's result, which has to be read by then.
void TQXPaddock::StartYearlyBalance() {
    TPaddockBalVars& b = FBalVars;
    b.W_start = TElArrayS{};
    b.W_end = TElArrayS{};
    b.W_start = PaddockTotal();
    b.Balance = b.TotInputs = b.TotOutputs = TElArrayS{};
    b.TotInputs_plant = b.TotOutputs_plant = TElArrayS{};
    b.TotInputs_soil = b.TotOutputs_soil = TElArrayS{};
    FBalanceStarted = true;
}

void TQXPaddock::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    TPaddockBalVars& b = FBalVars;
    FSD = 0;
    b.Cresp_An_pdk_C = b.Cresp_An_pdk_CO2 = b.Cresp_An_pdk_CH4 = 0;
    b.Fire_COx = b.Fire_CH4 = b.Fire_N2O = 0;
    const TNuVars& nu = FNutrient->Vars();
    // Holds the stock of the morning for now; CalcMassBalance turns it into the change of the day.
    // A stock of 8.000 in the morning and 8.002 in the evening ends as 0.002.
    b.dWOrgC_Tot = nu.WOrg_Tot[elC];
    b.dWOrgC_pool_Tot = TOMPoolArrayS{};
    b.dWOrgC_pool_Tot[Fast] = nu.WOrg_pool_Tot[Fast][elC];
    b.dWOrgC_pool_Tot[Slow] = nu.WOrg_pool_Tot[Slow][elC];

    const rtl::DateParts d = rtl::DecodeDate(date);
    // A run that starts within a year balances that year from its first day.
    if ((d.day == 1 && d.month == 1) || !FBalanceStarted) StartYearlyBalance();

    if (FCropPdk) {
        FNoPlantSpecies = 1;
        // The first active crop slot becomes the current crop. If none is active the earlier
        // choice stays.
        for (int ps = kCropSlotFirst; ps <= kCropSlotLast; ++ps)
            if (ActivePlant(ps)) {
                FCurrentCropPlantID = ps;
                break;
            }
    } else {
        CountSpecies();
    }

    // The weather goes to the plants before their own SetToday. CalcLIstuff later adds the light
    // profile to the same environment.
    SetPlantEnv();

    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (ActivePlant(ps)) FPlant[ps]->SetToday(date);
    if (FParams.ImplementTree) FTree->SetToday(date);
    FWater->SetToday(date);
    FNutrient->SetToday(date);

    // These steps depend on each other: the leaf areas must be summed before the light is shared,
    // and the light fractions must be known before they are handed to the plants.
    ResetCanopyVars();
    CalcLIstuff();
    SetPlantCanopyParams();
    SetWaterEnv();
    SetNutrientEnv();
}

// One record serves all plants; only the potential transpiration differs, by C3 or C4 type,
// converted from millimetres to metres (5 mm is 0.005). Soil water and inorganic nitrogen are as
// the last run of their models left them, since those run after the plants. The returned record is
// the tree's, with the C3 value.
TPlant_env TQXPaddock::SetPlantEnv() {
    const TClimate& c = *FClimate;
    const TNuVars& nu = FNutrient->Vars();
    TPlant_env e{};
    e.JsPPF = c.GetJsPPF();
    e.JdPPF = c.GetJdPPF();
    e.DayLength = static_cast<Single>(c.GetDayLength());
    e.SunSecs = static_cast<Single>(c.GetSunSecs());
    e.Tmx = c.GetTmx();
    e.Tmn = c.GetTmn();
    e.Tday = c.GetTday();
    e.Tnight = c.GetTnight();
    e.Tmean = c.GetTmean();
    e.C = c.GetCO2();
    e.th = FWater->Vars().th;
    e.WInorg = nu.WInorg;
    e.Inorg_ppm = nu.Inorg_ppm;
    e.fa_patch = nu.fa_patch;
    const Single c3 = static_cast<Single>(static_cast<X>(c.GetTranspC3()) * 0.001L);
    const Single c4 = static_cast<Single>(static_cast<X>(c.GetTranspC4()) * 0.001L);
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        e.PotTransp = FPlant[ps]->C3() ? c3 : c4;
        FPlant[ps]->SetEnv(e);
    }
    e.PotTransp = c3;
    if (FParams.ImplementTree) FTree->SetEnv(e);
    return e;
}

// Splits the canopy into n layers, follows the light through them from the top, and credits each
// plant with what its leaves take. What gets through the live leaves is offered to dead leaf and
// sheath, and the ground gets the rest. The leaf areas must be fresh from ResetCanopyVars.
void TQXPaddock::CalcLIstuff() {
    TPaddockVars& v = FVars;
    v.LI_live = v.LI_live_frac = v.hsp = TPdkArrayS{};
    v.LI_dead = v.LI_sheath = v.LI_tot = v.LI_tot_frac = 0;

    // At least one layer is kept for a bare canopy, and the upper limit protects the profile
    // arrays. If kCanopyLayerLAI were 0.5, a live leaf area of 3.2 would give 6 layers.
    const int n = static_cast<int>(std::clamp<int64_t>(
        rtl::Round(static_cast<X>(v.LAI_live[0]) / kCanopyLayerLAI), 1, kCanopyLayersMax));

    if (FCropPdk) {
        const int phase = FPlant[FCurrentCropPlantID]->Phase();
        // Outside these phases the crop takes no light. The intercepted amounts cleared above
        // remain 0, and the plants keep their previous layer range and light profile.
        if (phase < 2 || phase > 6) return;
    }

    int k = 0;
    for (int ps = 1; ps <= kMaxSlots; ++ps) k += ActivePlant(ps) ? 1 : 0;
    // Also keeps the 1 / k below from dividing by zero.
    if (k == 0) return;

    RArray<Single, 1, kMaxSlots> Le{};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        const TQXPlant& p = *FPlant[ps];
        const Single live = p.Vars().LAI_live;
        const X s = v.LAI_live[0] > 0 ? static_cast<X>(live) / v.LAI_live[0] : 0;
        const bool sparseFloor = p.PlantKind() != kPlantKindCrop || (p.Phase() >= 2 && p.Phase() <= 4);
        // A sparse plant is given at least its share of its minimum leaf area, the share being the
        // larger of 1/k and its part of the live leaf. Of two plants, one with 0.1 out of 0.4 and
        // LAI_mn 0.5 is treated as max(0.5, 0.25) * 0.5 = 0.25. A crop gets this floor only in
        // phases 2 to 4.
        Le[ps] = sparseFloor ? static_cast<Single>(
                                   std::max(std::max(1.0L / k, s) * p.Params().LAI_mn, static_cast<X>(live)))
                             : live;
        v.hsp[ps] = p.fn_ht(Le[ps]);
        v.hsp[0] = std::max(v.hsp[0], v.hsp[ps]);
    }

    const X Hmax = v.hsp[0];
    RArray<CanopyPlace, 1, kMaxSlots> place{};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        CanopyPlace& c = place[ps];
        const X h = v.hsp[ps];
        // The height missing to the tallest plant becomes empty layers above: with n = 10, Hmax
        // 0.5 and h 0.3 there are 4, so the plant fills layers 5 to 10. The minimum keeps a very
        // short plant, for which all n layers round to empty, in the lowest layer.
        const int64_t below = Hmax > 0 ? rtl::Round(n * (Hmax - h) / Hmax) : 0;
        c.start = static_cast<int>(std::min<int64_t>(n, below + 1));
        c.end = n;
        // Leaf area is spread evenly over the plant's own layers: 1.2 over layers 5 to 10 is 0.2
        // each.
        c.dL = rtl::Guarded([&] { return static_cast<X>(Le[ps]) / (c.end - c.start + 1); }, 0.0f);
        TQXPlant& p = *FPlant[ps];
        p.SetLCanopyStart(c.start);
        p.SetLCanopyEnd(c.end);
        p.SetdL(c.dL);
    }

    const TClimate& clim = *FClimate;
    // The tree stands above the canopy and takes its cover first: with a cover of 0.2 the plants
    // below start from 80 % of the light.
    const X f = FParams.ImplementTree ? 1 - static_cast<X>(FParams.TreeCover) : 1;
    const X Js0 = clim.GetJsPPF() * f;
    const X Jd0 = clim.GetJdPPF() * f;
    TCanopyProfileS phi{}, Jd{};
    phi[0] = 1;
    Jd[0] = static_cast<Single>(Jd0);
    X Js = Js0, Jdc = Jd0;
    RArray<X, 1, kMaxSlots> LI{};
    for (int c = 1; c <= n; ++c) {
        // K is the fraction of the arriving light that the layer's leaves would take, summed over
        // the plants that reach this layer.
        X K = 0;
        for (int ps = 1; ps <= kMaxSlots; ++ps)
            if (ActivePlant(ps) && place[ps].start <= c)
                K += static_cast<X>(FPlant[ps]->Params().k_light) * place[ps].dL;
        // A layer takes at most the light that reaches it. Leaf area packed into few layers (a
        // sparse canopy's floor, a short plant under a tall one) with a steep extinction would
        // take more: the plants then share all of it by their absorption, and none passes below.
        const X held = std::max<X>(1, K);
        // Taken before the layer absorbs, so phi is the light arriving at its top relative to the
        // top of the canopy, while Jd, stored after absorption, is what leaves it below.
        phi[c] = Js0 > 0 ? static_cast<Single>(Js / Js0) : 0.0f;
        // Contributions of 0.06 and 0.04 take 6 % and 4 % of the light and pass on 90 %. If they
        // were 0.75 and 0.50, held would be 1.25 and the plants would take 60 % and 40 %, leaving
        // nothing.
        for (int ps = 1; ps <= kMaxSlots; ++ps)
            if (ActivePlant(ps) && place[ps].start <= c)
                LI[ps] += (Js + Jdc) * FPlant[ps]->Params().k_light * place[ps].dL / held;
        Js *= 1 - K / held;
        Jdc *= 1 - K / held;
        Jd[c] = static_cast<Single>(Jdc);
    }

    // Fractions refer to the light above the tree, not to what it lets through. Under a tree cover
    // of 0.2 the total therefore stays at about 0.8 at most.
    const X light = static_cast<X>(clim.GetJsPPF()) + clim.GetJdPPF();
    X liveSum = 0, fracSum = 0;
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        v.LI_live[ps] = static_cast<Single>(LI[ps]);
        v.LI_live_frac[ps] = static_cast<Single>(Share(LI[ps], light));
        liveSum += v.LI_live[ps];
        fracSum += v.LI_live_frac[ps];
    }
    v.LI_live[0] = static_cast<Single>(liveSum);
    v.LI_live_frac[0] = static_cast<Single>(fracSum);

    const X below = Js + Jdc;
    const X E =
        std::exp(-static_cast<X>(FParams.k_dead) * (static_cast<X>(v.LAI_dead[0]) + v.LAI_sheath)) * below;
    v.LI_dead = static_cast<Single>(below - E);
    v.LI_sheath = static_cast<Single>((1 - std::exp(-static_cast<X>(FParams.k_dead) * v.LAI_sheath)) * E);
    v.LI_tot = static_cast<Single>(static_cast<X>(v.LI_live[0]) + v.LI_dead + v.LI_sheath);
    // The parts sum to the light that fell only in exact arithmetic: rounded, a dense canopy's
    // share can land a unit in the last place above 1, and the ground below would evaporate a
    // negative amount.
    v.LI_tot_frac = static_cast<Single>(std::min<X>(1, Share(v.LI_tot, light)));

    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        TQXPlant& p = *FPlant[ps];
        // The environment is read back and extended, so the weather that SetPlantEnv put there is
        // kept.
        TPlant_env e = p.Env();
        e.phi_s = phi;
        e.Jd = Jd;
        p.SetEnv(e);
        p.SetdL(place[ps].dL);
    }
}

void TQXPaddock::SetPlantCanopyParams() {
    const TPaddockVars& v = FVars;
    auto shares = [&](const TQXPlant& p, TPlant_CanopyParams& cp) {
        for (int L = 1; L <= kMaxLayers; ++L)
            if (v.WrootL[0][L] > kTinyMass)
                cp.fWrcL[L] = static_cast<Single>(static_cast<X>(p.Vars().Wr_L[L]) / v.WrootL[0][L]);
    };
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        TPlant_CanopyParams cp{};
        cp.LI_live_frac = v.LI_live_frac[ps];
        shares(*FPlant[ps], cp);
        FPlant[ps]->SetCanopyParams(cp);
    }
    if (FParams.ImplementTree) {
        TPlant_CanopyParams cp{};
        // The tree's light fraction is its cover, matching the light that CalcLIstuff withholds
        // from the plants.
        cp.LI_live_frac = FParams.TreeCover;
        shares(*FTree, cp);
        FTree->SetCanopyParams(cp);
    }
}

void TQXPaddock::SetWaterEnv() {
    const TClimate& c = *FClimate;
    TWater_Env e{};
    e.Rain = c.GetRain();
    // The day length is in seconds, so 43200 makes half a day.
    e.fday = static_cast<Single>(static_cast<X>(c.GetDayLength()) / 86400);
    e.RainSubDay = c.GetRainSubDay();
    e.PotEvap = static_cast<Single>(static_cast<X>(c.GetEvapDay()) + c.GetEvapNight());
    FWater->SetEnv(e);
}

void TQXPaddock::SetNutrientEnv() {
    // Starts from the present environment instead of an empty one, which would lose the water
    // limits set at the start of the run.
    TNuEnv e = FNutrient->Env();
    e.AirTemp = FClimate->GetTmean();
    e.Rain = FClimate->GetRain();
    e.th = FWater->Vars().th;
    FNutrient->SetEnv(e);
}

// ---- The day --------------------------------------------------------------------------------

void TQXPaddock::RunOneDay() {
    // Yields belong to one day. A cut or harvest made before this call loses its yield here, so
    // events whose yield is to be recorded have to follow it.
    FCutYield = TElArrayS{};
    FCropYield = TPlantCropYieldVars{};

    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        FPlant[ps]->RunOneDay();
        // Uptake leaves the soil right after each plant has run and before water moves, so that
        // only what the plants left can be leached.
        if (NutrientsOn()) FNutrient->RemovePlantUptake(FPlant[ps]->Vars().Nu_up);
    }
    if (FParams.ImplementTree) FTree->CalcTransp();

    // Needs the transpiration just worked out for the plants and the tree, and must come before
    // the water model takes that water from the layers.
    SetWaterPlantInfo();

    if (FZTOptions.IncludeSoilWater) {
        // The water model moves the dissolved nutrients, so it receives the pools and gives back
        // what stayed, leached and ran off. Writing the nutrient record back whole, with only
        // these three fields replaced, keeps its other values. With soil water switched off the
        // pools are not moved.
        TWaterNuVars toWater{};
        toWater.Nu_W = FNutrient->Vars().WInorg;
        toWater.Nu_W_soln = FNutrient->Vars().WInorgSoln;
        FWater->SetNuVars(toWater);
        FWater->RunOneDay();
        const TWaterNuVars& back = FWater->GetNuVars();
        TNuVars nu = FNutrient->Vars();
        nu.WInorg = back.Nu_W;
        nu.WInorg_leach = back.Nu_leach;
        nu.WInorg_runoff = back.Nu_runoff;
        FNutrient->SetVars(nu);
    }

    if (NutrientsOn()) {
        // Nutrients run last because they work on the pools left after leaching and on the day's
        // evaporation, passed in millimetres (0.004 m becomes 4).
        SetNutrientPlantInputs();
        TNuEnv e = FNutrient->Env();
        const TWaterVars& w = FWater->Vars();
        e.ET = static_cast<Single>((static_cast<X>(w.Transp) + w.Evap) * 1000);
        e.EvapSoil = static_cast<Single>(static_cast<X>(w.Evap_soil) * 1000);
        e.NI_inhib = FNI_inhib;
        FNutrient->SetEnv(e);
        FNutrient->RunOneDay();
    }

    CalcPaddockVars();
    // Carbon fixed by the plants less the respiration of soil and animals: 0.005 - 0.002 - 0.001
    // leaves 0.002. It needs the totals rebuilt just above, and animal respiration reported after
    // this call is not in it.
    FBalVars.Cnet = static_cast<Single>(static_cast<X>(FVars.Pn_day[0]) - FNutrient->Vars().Cresp_tot -
                                        FBalVars.Cresp_An_pdk_C);
}

void TQXPaddock::SetWaterPlantInfo() {
    // Built from an empty record each day, so a plant no longer active draws no water. The cover
    // and leaf area come from the morning's SetToday, and the transpiration per layer adds up
    // plants and tree.
    TWaterPlantInfo info{};
    info.LI_tot_frac = FVars.LI_tot_frac;
    info.LAI_tot = FVars.LAI_tot[0];
    info.W_litter = FNutrient->Vars().WLitter[elC];
    info.RootDepth = FVars.RootDepth;
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        for (int L = 1; L <= kMaxLayers; ++L) info.TranspL[L] += FPlant[ps]->Vars().TranspL[L];
    }
    if (FParams.ImplementTree)
        for (int L = 1; L <= kMaxLayers; ++L) info.TranspL[L] += FTree->Vars().TranspL[L];
    FWater->PlantInfo() = info;
}

// Collects what the active plants shed, shoots as one amount and roots by layer, summed in
// Extended before rounding. Both are given the digestibility of dead tissue from the previous
// CalcPaddockVars, as FVars is rebuilt only at the end of the day.
void TQXPaddock::SetNutrientPlantInputs() {
    TNuPlantInputs in{};
    for (int el : {elC, elN}) {
        if (el == elN && !NutrientsOn()) break;
        X shoot = 0;
        RArray<X, 1, kMaxLayers> roots{};
        for (int ps = 1; ps <= kMaxSlots; ++ps) {
            if (!ActivePlant(ps)) continue;
            const TPlantVars& pv = FPlant[ps]->Vars();
            shoot += pv.W_shoot2litter[el];
            for (int L = 1; L <= kMaxLayers; ++L) roots[L] += pv.W_root2soil[el][L];
        }
        in.plWsh_in[el] = static_cast<Single>(shoot);
        for (int L = 1; L <= kMaxLayers; ++L) in.plWr_in[el][L] = static_cast<Single>(roots[L]);
    }
    in.dig_Wsh_in = FVars.Dig_dead[0];
    in.dig_Wr_in = FVars.Dig_dead[0];
    FNutrient->SetPlantInputs(in);
}

// ---- Events ---------------------------------------------------------------------------------

void TQXPaddock::Cut(bool returnToLitter, Single residual) {
    FCutYield = TElArrayS{};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        TElArrayS removed{};
        // The residual is for the whole paddock and is split by each plant's share of the shoot:
        // 0.05 with shares of 0.7 and 0.3 leaves 0.035 and 0.015. The shares hold still during the
        // loop because CalcPaddockVars runs only after it.
        FPlant[ps]->Cut(removed, static_cast<Single>(static_cast<X>(residual) * FVars.fWtot[ps]));
        for (int el : {elC, elN}) FCutYield[el] += removed[el];
    }
    if (returnToLitter) {
        TNuPlantInputs in{};
        in.plWsh_in[elC] = FCutYield[elC];
        in.plWsh_in[elN] = FCutYield[elN];
        FNutrient->SetPlantInputs(in);
        // Nothing has left the paddock, so no yield may be reported.
        FCutYield = TElArrayS{};
    }
    CalcPaddockVars();
}

void TQXPaddock::Harvest(Single residual) {
    // The range check keeps the plant array from being indexed when no crop has been chosen yet.
    if (FCurrentCropPlantID >= kCropSlotFirst && FCurrentCropPlantID <= kCropSlotLast)
        FPlant[FCurrentCropPlantID]->DoHarvest(FCropYield, residual);
    CalcPaddockVars();
}

void TQXPaddock::Burn(const TFireParams& fire) {
    const X eps = fire.eps_fire;
    // R is the shoot left standing: with eps 0.6 and 0.2 kg C/m² it is 0.08, shared among the
    // plants as in Cut.
    const X R = (1 - eps) * FVars.Wtot[elC][0];
    RArray<X, elC, elK> B{};
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        TElArrayS removed{};
        FPlant[ps]->Cut(removed, static_cast<Single>(R * FVars.fWtot[ps]));
        for (int el : {elC, elN}) B[el] += removed[el];
    }
    // The litter is burnt in the nutrient model, and what it reports joins the plant material
    // before gases and ash are worked out.
    const TElArrayS litter = FNutrient->Burn(fire.eps_fire);
    for (int el : {elC, elN}) B[el] += litter[el];

    TPaddockBalVars& b = FBalVars;
    b.Fire_COx = static_cast<Single>(eps * fire.be_COx * B[elC]);
    b.Fire_CH4 = static_cast<Single>(eps * fire.be_CH4 * B[elC]);
    b.Fire_N2O = static_cast<Single>(eps * fire.be_N2O * B[elN]);

    // Ash comes from the fraction that the two gas fractions leave: with 0.90 and 0.01, a B of 0.1
    // kg C/m² gives 0.009. Its nitrogen follows from the ash carbon, and gam_ash sets the part
    // handed to the nutrient model.
    const X ashC = (1 - static_cast<X>(fire.be_COx) - fire.be_CH4) * B[elC];
    const X ashN = static_cast<X>(fire.fN_ash) * ashC;
    TElArrayS ash{};
    ash[elC] = static_cast<Single>(fire.gam_ash * ashC);
    ash[elN] = static_cast<Single>(fire.gam_ash * ashN);
    FNutrient->AddAsh(ash);
    CalcPaddockVars();
}

// The intake is given per slot; amounts entered for inactive slots are ignored.
void TQXPaddock::Graze(const TPlantGrazeArray& intake) {
    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (ActivePlant(ps)) FPlant[ps]->Graze(intake[ps]);
    CalcPaddockVars();
}

void TQXPaddock::ReSetLeafStage() {
    for (int ps = 1; ps <= kMaxSlots; ++ps)
        if (ActivePlant(ps)) FPlant[ps]->SetLeafStage(0);
}

// ---- Totals ---------------------------------------------------------------------------------

void TQXPaddock::ResetCanopyVars() {
    // Sums only the leaf areas, so SetToday can refresh the light without rebuilding all of FVars.
    // Sheath carbon is turned into an area: 0.009 kg C/m² gives 0.2.
    TPaddockVars& v = FVars;
    v.LAI_live = v.LAI_dead = v.LAI_tot = TPdkArrayS{};
    X sheath = 0;
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        const TPlantVars& pv = FPlant[ps]->Vars();
        v.LAI_live[ps] = pv.LAI_live;
        v.LAI_dead[ps] = pv.LAI_dead;
        v.LAI_tot[ps] = pv.LAI_tot;
        v.LAI_live[0] += pv.LAI_live;
        v.LAI_dead[0] += pv.LAI_dead;
        v.LAI_tot[0] += pv.LAI_tot;
        sheath += static_cast<X>(pv.Wsheath[elC]) * kSheathLAIperC;
    }
    v.LAI_sheath = static_cast<Single>(sheath);
}

// Rebuilds FVars from the active plants, so it must follow any change to them. Heights are carried
// over because only CalcLIstuff sets them. The intercepted light is reset and not restored, and
// RunOneDay needs it for the water model, so a call between SetToday and RunOneDay takes the cover
// away.
void TQXPaddock::CalcPaddockVars() {
    TPaddockVars& v = FVars;
    const TPdkArrayS hsp = v.hsp;
    v = TPaddockVars{};
    v.hsp = hsp;
    ResetCanopyVars();

    const bool nutrients = NutrientsOn();
    // Stores the slot's value and adds it to the paddock total in index 0, so it may run only once
    // per slot and quantity.
    auto add = [](TPdkArrayS& a, int ps, Single value) {
        a[ps] = value;
        a[0] += value;
    };
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        const TQXPlant& p = *FPlant[ps];
        const TPlantVars& pv = p.Vars();
        for (int el : {elC, elN}) {
            if (el == elN && !nutrients) break;
            add(v.Wtot[el], ps, pv.Wshoot[el]);
            add(v.Wlive[el], ps, pv.Wshoot_live[el]);
            add(v.Wdead[el], ps, pv.Wshoot_dead[el]);
            add(v.Wleaf[el], ps, pv.Wleaf[el]);
            add(v.Wsheath[el], ps, pv.Wsheath[el]);
            add(v.Wgrain[el], ps, pv.Wgrain[el]);
            add(v.Wroot[el], ps, pv.Wroot[el]);
        }
        v.LeafStage[ps] = p.LeafStage();
        add(v.dWnet, ps, pv.dWsh_net[elC]);
        add(v.dWgross, ps, pv.dWsh[elC]);
        add(v.Wplant2soil, ps, pv.W_shoot2litter[elC]);
        X roots = 0;
        for (int L = 1; L <= kMaxLayers; ++L) roots += pv.W_root2soil[elC][L];
        add(v.Wroot2soil, ps, static_cast<Single>(roots));
        // Rates and factors are stored per slot without adding; their paddock value is a weighted
        // mean formed further down.
        v.gam_dead[ps] = pv.gam_dead;
        add(v.Pn_day, ps, pv.Pn_day);
        for (int L = 0; L <= kMaxLayers; ++L) {
            v.WrootL[ps][L] = pv.Wr_L[L];
            v.WrootL[0][L] += pv.Wr_L[L];
        }
        v.Transp += pv.TotalTransp;
        for (int L = 1; L <= kMaxLayers; ++L) v.TranspL[L] += pv.TranspL[L];
        v.GLF_water[ps] = pv.GLF_water;
        for (int el = elN; el <= elK; ++el) {
            if (!nutrients || !FZTOptions.ElActive[el]) continue;
            v.GLF_nu[el][ps] = pv.GLF_Nu[el];
            v.fNu_shoot[el][ps] = pv.fNu_shoot[el];
            v.fNu_shoot_live[el][ps] = pv.fNu_shoot_live[el];
            v.fNu_shoot_live_opt[el][ps] = p.Params().fNu_leaf_opt[el];
            v.fNu_shoot_dead[el][ps] = pv.fNu_shoot_dead[el];
            v.fNu_root[el][ps] = pv.fNu_root[el];
        }
        v.Nfix += pv.Nfix;
        v.RootDepth = std::max(v.RootDepth, pv.Wr_depth);
    }
    // Tree roots enter only the layer totals used for sharing the soil among plants, not the root
    // mass of the paddock.
    if (FParams.ImplementTree)
        for (int L = 0; L <= kMaxLayers; ++L) v.WrootL[0][L] += FTree->Vars().Wr_L[L];

    // Ratios of the totals and of each slot.
    const X totC = v.Wtot[elC][0];
    auto ratios = [&](int ps, X shoot) {
        // Fractions of a shoot that is practically absent stay at their reset value.
        if (shoot <= kTinyMass) return;
        v.fWlive[ps] = static_cast<Single>(v.Wlive[elC][ps] / shoot);
        v.fWdead[ps] = static_cast<Single>(v.Wdead[elC][ps] / shoot);
        v.fWleaf[ps] = static_cast<Single>(v.Wleaf[elC][ps] / shoot);
        v.fWsheath[ps] = static_cast<Single>(v.Wsheath[elC][ps] / shoot);
    };
    ratios(0, totC);
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        ratios(ps, v.Wtot[elC][ps]);
        v.fWtot[ps] = static_cast<Single>(Share(v.Wtot[elC][ps], totC));
    }

    // Weighted means; a mean over no weight is 0.
    auto mean = [&](TPdkArrayS& a, const TPdkArrayS& weight, X threshold = 0) {
        X sum = 0;
        for (int ps = 1; ps <= kMaxSlots; ++ps)
            if (ActivePlant(ps)) sum += static_cast<X>(a[ps]) * weight[ps];
        a[0] = static_cast<Single>(Share(sum, weight[0], threshold));
    };
    mean(v.LeafStage, v.Wlive[elC]);
    mean(v.GLF_water, v.Wlive[elC]);
    mean(v.gam_dead, v.Wdead[elC]);
    for (int el = elN; el <= elK; ++el) {
        if (!nutrients || !FZTOptions.ElActive[el]) continue;
        X shoot = 0;
        // The shares of the slots already sum to 1, so no division is needed: 0.7 * 0.05 + 0.3 *
        // 0.03 = 0.044.
        for (int ps = 1; ps <= kMaxSlots; ++ps)
            if (ActivePlant(ps)) shoot += static_cast<X>(v.fWtot[ps]) * v.fNu_shoot[el][ps];
        v.fNu_shoot[el][0] = static_cast<Single>(shoot);
        mean(v.fNu_shoot_live[el], v.Wlive[el]);
        mean(v.fNu_shoot_live_opt[el], v.Wlive[elC]);
        mean(v.GLF_nu[el], v.Wlive[el], kTinyMass);
        mean(v.fNu_shoot_dead[el], v.Wdead[el]);
        mean(v.fNu_root[el], v.Wroot[el]);
        // Rounding in the weighted mean can lift a growth factor just above 1, so it is capped, as
        // is the water factor below.
        v.GLF_nu[el][0] = std::min(1.0f, v.GLF_nu[el][0]);
    }
    v.GLF_water[0] = std::min(1.0f, v.GLF_water[0]);

    // Water.
    for (int ps = kMaxSlots; ps >= 1; --ps) {
        if (!ActivePlant(ps)) continue;
        const TQXPlant& p = *FPlant[ps];
        const X zh = rtl::Guarded(
            [&] {
                return static_cast<X>(p.Params().Wr_depth_zh) * p.Vars().Wr_depth / p.Params().Wr_depth_mx;
            },
            0.0L);
        v.RootDepth_zh = static_cast<Single>(std::max<X>(v.RootDepth, zh));
        break;
    }
    // Uses the root depth gathered in the plant loop, so it cannot move above it.
    v.WaterRootZone = FWater->fnWater2Depth(v.RootDepth);
    v.WaterProfile = FWater->Vars().TotalSoilWater;
    v.WaterTopLayer = FWater->Vars().th[1];

    // Comes last because it weights by the masses and live and dead fractions filled above.
    CalcForageQuality();
}

// Splits each leaf and sheath tissue into protein, solubles and fibre, combines their
// digestibilities per slot, and then averages over the paddock. It relies on CalcPaddockVars
// having just reset and filled FVars, since a slot without tissue is skipped and not set to 0
// here.
void TQXPaddock::CalcForageQuality() {
    TPaddockVars& v = FVars;
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        const TQXPlant& p = *FPlant[ps];
        const TPlantVars& pv = p.Vars();
        const TPlantParams& par = p.Params();
        // Protein, soluble and fibre fractions of one tissue; the fibre never falls below 5 %.
        auto fractions = [&](Single C, Single N, bool live, TPdkArrayS& fP, TPdkArrayS& fS, TPdkArrayS& fF) {
            // Nitrogen times 6.25 is protein, divided by the tissue's dry matter. If kTissueDMperC
            // were 2, 0.001 kg N in 0.025 kg C would give 0.00625 / 0.05 = 0.125.
            const X P = C > kTinyMass ? static_cast<X>(N) * 6.25L / (static_cast<X>(C) * kTissueDMperC) : 0;
            X S = live ? par.fS_live : par.fS_dead;
            X F = 1 - P - S;
            if (F < kLeastFibre) {
                F = kLeastFibre;
                // Protein keeps its derived value and the solubles give way, taking what
                // kMostProteinFraction leaves, but not less than 0.
                S = std::max<X>(0, kMostProteinFraction - P);
            }
            fP[ps] = static_cast<Single>(P);
            fS[ps] = static_cast<Single>(S);
            fF[ps] = static_cast<Single>(F);
        };
        fractions(pv.Wleaf_live[elC], pv.Wleaf_live[elN], true, v.fP_leaf_live, v.fS_leaf_live,
                  v.fF_leaf_live);
        fractions(pv.Wsheath_live[elC], pv.Wsheath_live[elN], true, v.fP_sheath_live, v.fS_sheath_live,
                  v.fF_sheath_live);
        fractions(pv.Wleaf_dead[elC], pv.Wleaf_dead[elN], false, v.fP_leaf_dead, v.fS_leaf_dead,
                  v.fF_leaf_dead);
        fractions(pv.Wsheath_dead[elC], pv.Wsheath_dead[elN], false, v.fP_sheath_dead, v.fS_sheath_dead,
                  v.fF_sheath_dead);

        // Weights the digestibility of each fraction by its size: fibre 0.5 at 0.6, protein 0.2 at
        // 0.9 and solubles 0.3 at 1.0 make 0.78. Live fibre uses the plant's current value, dead
        // fibre a fixed parameter.
        auto dig = [&](X fF, X fP, X fS, X digF) { return fF * digF + fP * par.digP + fS * par.digS; };
        const X live = v.Wlive[elC][ps], dead = v.Wdead[elC][ps], shoot = v.Wtot[elC][ps];
        if (live > kTinyMass)
            v.Dig_live[ps] = static_cast<Single>(
                (dig(v.fF_leaf_live[ps], v.fP_leaf_live[ps], v.fS_leaf_live[ps], pv.digF_live) *
                     pv.Wleaf_live[elC] +
                 dig(v.fF_sheath_live[ps], v.fP_sheath_live[ps], v.fS_sheath_live[ps], pv.digF_live) *
                     pv.Wsheath_live[elC]) /
                live);
        if (dead > kTinyMass)
            v.Dig_dead[ps] = static_cast<Single>(
                (dig(v.fF_leaf_dead[ps], v.fP_leaf_dead[ps], v.fS_leaf_dead[ps], par.digF_dead) *
                     pv.Wleaf_dead[elC] +
                 dig(v.fF_sheath_dead[ps], v.fP_sheath_dead[ps], v.fS_sheath_dead[ps], par.digF_dead) *
                     pv.Wsheath_dead[elC]) /
                dead);
        if (shoot > kTinyMass)
            v.Dig_tot[ps] = static_cast<Single>(
                (static_cast<X>(v.Dig_live[ps]) * live + static_cast<X>(v.Dig_dead[ps]) * dead) / shoot);
    }
    // Means are weighted by carbon, so a slot with little tissue counts little.
    X liveSum = 0, deadSum = 0;
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        liveSum += static_cast<X>(v.Dig_live[ps]) * v.Wlive[elC][ps];
        deadSum += static_cast<X>(v.Dig_dead[ps]) * v.Wdead[elC][ps];
    }
    v.Dig_live[0] = static_cast<Single>(Share(liveSum, v.Wlive[elC][0]));
    v.Dig_dead[0] = static_cast<Single>(Share(deadSum, v.Wdead[elC][0]));
    // Combines the two means by their part in the shoot: 0.75 live at 0.8 and 0.25 dead at 0.4
    // give 0.7.
    v.Dig_tot[0] = static_cast<Single>(static_cast<X>(v.Dig_live[0]) * v.fWlive[0] +
                                       static_cast<X>(v.Dig_dead[0]) * v.fWdead[0]);
}

// Closes the day by adding the flows of plants and soil to the sums of the year. It must run
// exactly once after each day: a second call would add the flows again and spoil the change in
// soil carbon.
void TQXPaddock::CalcMassBalance() {
    TPaddockBalVars& b = FBalVars;
    const bool nutrients = NutrientsOn();
    for (int ps = 1; ps <= kMaxSlots; ++ps) {
        if (!ActivePlant(ps)) continue;
        TQXPlant& p = *FPlant[ps];
        p.CalcMassBalance();
        for (int el : {elC, elN}) {
            if (el == elN && !nutrients) break;
            b.TotInputs_plant[el] += p.Vars().TotInputs[el];
            b.TotOutputs_plant[el] += p.Vars().TotOutputs[el];
        }
    }
    FNutrient->CalcMassBalance();
    const TNuVars& nu = FNutrient->Vars();
    for (int el : {elC, elN}) {
        if (el == elN && !nutrients) break;
        b.TotInputs[el] += nu.PdkInputs[el];
        b.TotOutputs[el] += nu.PdkOutputs[el];
        b.TotInputs_soil[el] += nu.TotInputs[el];
        b.TotOutputs_soil[el] += nu.TotOutputs[el];
    }
    const rtl::DateParts d = rtl::DecodeDate(FToday);
    // The balance is formed only on the last day of the year, so a run that ends earlier leaves it
    // at its reset value.
    if (d.month == 12 && d.day == 31) {
        b.W_end = PaddockTotal();
        for (int el : {elC, elN}) {
            if (el == elN && !nutrients) break;
            // Inputs less outputs plus the fall in stock, which comes to about 0 when every flow
            // is accounted for. Plants 1.2 in and 0.9 out, soil 0.5 in and 0.6 out, and a stock
            // going from 10.0 to 10.2 give 0.3 - 0.1 - 0.2 = 0.
            b.Balance[el] =
                static_cast<Single>((static_cast<X>(b.TotInputs_plant[el]) - b.TotOutputs_plant[el]) +
                                    (static_cast<X>(b.TotInputs_soil[el]) - b.TotOutputs_soil[el]) +
                                    (static_cast<X>(b.W_start[el]) - b.W_end[el]));
        }
    }
    // Replaces the morning's stock by the change since then, so a positive value means that the
    // soil gained carbon.
    b.dWOrgC_Tot = static_cast<Single>(static_cast<X>(nu.WOrg_Tot[elC]) - b.dWOrgC_Tot);
    b.dWOrgC_pool_Tot[Fast] =
        static_cast<Single>(static_cast<X>(nu.WOrg_pool_Tot[Fast][elC]) - b.dWOrgC_pool_Tot[Fast]);
    b.dWOrgC_pool_Tot[Slow] =
        static_cast<Single>(static_cast<X>(nu.WOrg_pool_Tot[Slow][elC]) - b.dWOrgC_pool_Tot[Slow]);
}

}  // namespace model
