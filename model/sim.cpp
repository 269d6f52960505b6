// Construction, defaults, accessors and copying of the whole farm.
#include "model/sim.h"

#include <string>

#include "model/routines.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Indexed from 0 while the phases count from 1, so phase j reads entry j − 1.
constexpr int kDefaultPhaseStartMonth[kRotationPhases] = {9, 2, 4, 6};

void ResetSP_CutParams(TSP_CutParams& p) {
    p.SP_CutOption = 0;
    p.SP_CutParams_simple = TSP_CutParams_simple{};
    p.SP_CutParams_date.Residual = 0.045f;
    p.SP_CutParams_date.CutDate.fill(0);
    p.SP_CutParams_date.CutDateCount = 0;
    p.SP_Return2Litter = false;
}

void ResetSP_GrazeParams(TSP_GrazeParams& p) {
    p.SP_GrazeOption = 0;
    p.SP_GrazeParams_SS = TSP_GrazeParams_SS{};
    p.SP_GrazeParams_VSS = TSP_GrazeParams_VSS{};
    p.SP_GrazeParams_RG_wt = TSP_GrazeParams_RG_wt{};
    p.SP_GrazeParams_RG_time = TSP_GrazeParams_RG_time{};
    p.SP_GrazeParams_RG_wt_days = TSP_GrazeParams_RG_wt_days{};
    TSP_GrazeParams_RG_wt_date& d = p.SP_GrazeParams_RG_wt_date;
    d.Wpas_residual = 0.045f;
    d.GrazeDate.fill(0);
    d.GrazeDateAnNo.fill(0);
    d.GrazeDateCount = 0;
}

void ResetMP_CutParams_date(TMP_CutParams_date& p) {
    p.Residual = 0.045f;
    p.CutDate.fill(0);
    p.PdkNo_cut.fill(0);
    p.CutDateCount = 0;
    p.Return2Litter = false;
}

// Sets just three fields; the others keep their TAnimalSupp defaults until the setter that
// receives the result calls CompleteAnimalSupp.
TAnimalSupp Supplement(Single fF, Single fP, Single digTot) {
    TAnimalSupp s;
    s.fF = fF;
    s.fP = fP;
    s.digTot = digTot;
    return s;
}

}  // namespace

// Rounds down to whole animals: 10 at a death rate of 0.25 leaves 7, and a single animal at that
// rate leaves 0.
int SurvivorsOf(int n, Single deathRate) {
    return static_cast<int>(rtl::Trunc(static_cast<Extended>(n) * (1.0L - static_cast<Extended>(deathRate))));
}

// Starts from the TDamParams defaults and overrides what sets a system apart. The tests overlap on
// purpose of the result: system 11 gets both the August birth and two young, while categories
// other than sheep share the 170 end weight.
TDamParams DefaultDamParams(int cat, int sys) {
    TDamParams d;
    if (sys == 9 || sys == 11) d.Birth_mn = 8;
    if (sys == 7 || sys == 11) d.NoKids = 2;
    if (sys == 10 || sys == 12) d.mn_end = 2;
    d.Wt_end = cat == atSheep ? 40.0f : 170.0f;
    return d;
}

// Takes the shared fields from DefaultDamParams, so a changed default there reaches the
// replacement herd too and the two sets agree on birth, lactation and end dates.
TDamReplacementParams DefaultDamReplacementParams(int cat, int sys) {
    const TDamParams d = DefaultDamParams(cat, sys);
    TDamReplacementParams r;
    r.Birth_dy = d.Birth_dy;
    r.Birth_mn = d.Birth_mn;
    r.LactDays = d.LactDays;
    r.NoKids = static_cast<Single>(d.NoKids);
    r.dy_end = d.dy_end;
    r.mn_end = d.mn_end;
    r.Wt_end = d.Wt_end;
    r.months = d.months;
    r.weeks = d.weeks;
    r.RemoveOption = d.RemoveOption;
    r.ReplacementAge = cat == atSheep ? 2 : 3;
    return r;
}

TWeanerParams DefaultWeanerParams(int cat, int sys) {
    TWeanerParams w;
    const bool sheep = cat == atSheep;
    w.Wt_start = sheep ? 20.0f : 180.0f;
    w.Wt_end = sheep ? 45.0f : 400.0f;
    w.dy_start = 1;
    // The remainder wraps the months round the year. System 1 starts in March and ends in August
    // for sheep or November otherwise; system 12 starts in February and ends in July or October.
    // Counting both end months, this matches the 6 or 9 months set below.
    w.mn_start = ((sys + 1) % 12) + 1;
    w.mn_end = ((sys + (sheep ? 6 : 9)) % 12) + 1;
    // 1902 is not a leap year, so an end in February, as for sheep in system 7, falls on the 28th.
    w.dy_end = DaysInMonth(1902, w.mn_end);
    w.months = sheep ? 6 : 9;
    w.weeks = sheep ? 24 : 36;
    w.RemoveOption = 0;
    return w;
}

// Finds how many female young to keep so that enough survive to replace the mothers that leave. It
// works out the need and the young available, then searches for the smallest number whose
// survivors meet the need, falling back to all of them when they are too few or just enough.
int CalcNoKidsReplace(const TDamReplacementParams& r) {
    // The survivors are counted through at most the four cohorts the herd has room for.
    const int years = std::clamp(r.ReplacementAge, 0, 3) + 1;
    // Rounding down each year loses more than one combined power would: at a rate of 0.25, 10
    // young become 7, then 5, then 3.
    auto survivors = [&](int k) {
        for (int y = 0; y < years; ++y) k = SurvivorsOf(k, r.KidDeathRate);
        return k;
    };
    // The limits keep the product within the range of int before it is converted, whatever sizes
    // the parameters have.
    auto count = [](Extended n) { return static_cast<int>(rtl::Trunc(std::clamp(n, -1e9L, 1e9L))); };
    const int need = count(static_cast<Extended>(r.NoMother) * r.ReplacementRate);
    // Female young born: 100 mothers with one young each and a female fraction of 0.5 give 50.
    const int all =
        count(static_cast<Extended>(r.NoMother) * r.NoKids * static_cast<Extended>(r.KidFemaleFrac));
    if (survivors(all) <= need) return all;
    // Counting down from all young, the first number whose survivors fall short of the need ends
    // the search one above it; survivors never fall as the young increase, so that is the
    // smallest number that still meets the need, found here by bisection.
    if (survivors(1) >= need) return all;
    // With 50 young, a need of 15 and three years at 0.25, the search ends at 36: 36 leaves 27,
    // 20, 15, while 35 leaves 26, 19, 14.
    int lo = 1, hi = all;  // survivors(lo) < need <= survivors(hi)
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (survivors(mid) >= need ? hi : lo) = mid;
    }
    return hi;
}

// ---- Construction ----

TQXsim::TQXsim(int model) : FModel(model) {
    // The climate must exist before the paddocks, since each is given a pointer to it.
    Climate = std::make_unique<TClimate>();
    for (int p = 1; p <= kMaxPaddocks; ++p) Paddocks[p] = std::make_unique<TQXPaddock>(Climate.get());
    for (int i = 1; i <= kSchedules; ++i) {
        Fertilizer[i] = std::make_unique<TFertilizer>();
        Irrigation[i] = std::make_unique<TIrrigation>();
        NitrifInhib[i] = std::make_unique<TNitrifInhib>();
    }
    // The animals must exist before SetDefs runs, because the supplement setters it calls pass
    // their values on to each of them.
    for (int s = 1; s <= kAnimalSystems; ++s)
        Animals[s] = std::make_unique<TQXanimal>(model == 2 ? atDairy : atSheep);
    // Starting herd sizes are given here and not assigned in SetDefs's own body, so they belong to
    // construction.
    for (int s = 1; s <= kAnimalSystems; ++s) {
        FNoAnimals_init[atSheep][s] = 100;
        FNoAnimals_init[atCattle][s] = 20;
    }
    FNoAnimals_init[atDairy][1] = 30;
}

TQXsim::~TQXsim() = default;

// The constructor only builds the parts; this completes the farm. SetDefs sets FNuRemoved to 0, so
// the value for models 0 and 2 has to follow it, and Init comes last so that it runs with the
// final settings.
std::unique_ptr<TQXsim> TQXsim::Create(int model) {
    std::unique_ptr<TQXsim> sim(new TQXsim(model));
    sim->SetDefs();
    if (model == 0 || model == 2) sim->FNuRemoved = 0.2f;
    sim->Init();
    return sim;
}

void TQXsim::SetDefs() {
    TQXclass::SetDefs();
    FSingle_pdk = 1;
    FCropGrazePdk = 2;
    FCrop_sim = false;
    FDates.dt_start = rtl::EncodeDate(1901, 1, 1);
    FDates.dt_end = rtl::EncodeDate(2011, 12, 31);

    ResetSP_CutParams(FSP_CutParams);
    FSP_CropParams = TSP_CropParams{};

    // All flags are cleared first, so that defaults applied to a farm already in use leave no
    // extra paddock on. Model 1 then gets the first four, other models the full set.
    FImplementPaddock.fill(false);
    const int implemented = FModel == 1 ? 4 : kMaxPaddocks;
    for (int p = 1; p <= implemented; ++p) FImplementPaddock[p] = true;

    for (int c = 1; c <= kAnimalCategories; ++c) {
        FIncludeAnimalGrowth[c] = true;
        FImplementAnimalSysNo[c][1] = true;
    }
    SetDefaultFeedMan(FFeedMan_Growing, FFeedMan_Mature, FFeedMan_Lact, FFeedMan_Preg, FFeedMan_Wt);

    // Goes through the setters instead of the fields, so that the supplements are completed and
    // reach the animal systems as well.
    SetConc(Supplement(0.2f, 0.15f, 0.8f));
    SetMR(Supplement(0.3f, 0.2f, 0.78f));
    SetForage(Supplement(0.5f, 0.2f, 0.73f));

    ResetSP_GrazeParams(FSP_GrazeParams);

    FMP_HoldingPdk = 1;
    FMP_implement_phase.fill(false);
    FMP_implement_phase[1] = true;
    FMP_GrazeParams = TMP_GrazeParams{};
    // The phases start as equal copies that differ only in their starting month; FMP_GrazeParams
    // keeps the plain defaults until SetMP_phase loads a phase into it.
    for (int j = 1; j <= kRotationPhases; ++j) {
        FMP_GrazeParams_array[j] = FMP_GrazeParams;
        FMP_GrazeParams_array[j].dy_start = 1;
        FMP_GrazeParams_array[j].mn_start = kDefaultPhaseStartMonth[j - 1];
    }
    FMP_CutParams = TMP_CutParams{};
    FMP_CutParams.ImplementCut_pdk.fill(true);
    ResetMP_CutParams_date(FMP_CutParams_date);

    SetHerdDefaults();

    FSHPparams = TSHPparams{};

    ImplementFert.fill(true);
    ImplementIrrig.fill(true);
    ImplementNI.fill(true);
    BulkNuTest = true;
    BulkNuApp = false;

    FFireParams = TFireParams{};
    FNuRemoved = 0;
    // Called as a setter because the single-paddock, animal and crop flags follow from the option.
    SetManOption(1);
    FManOption_stock[atSheep] = 0;
    FManOption_stock[atCattle] = 0;
    FManOption_stock[atDairy] = 3;
    FGHGfactors = TGHGfactors{};
    FCropGrazeParams[1] = TCropGrazeParams{};
    FCropGrazeParams[2] = TCropGrazeParams{};
    // The second crop differs from the first only in its sowing date, 15 November.
    FCropGrazeParams[2].dy_sow = 15;
    FCropGrazeParams[2].mn_sow = 11;
}

void TQXsim::SetHerdDefaults() {
    for (int c = 1; c <= kAnimalCategories; ++c) {
        FAllowMultWeanerPerYr[c] = true;
        for (int s = 1; s <= kAnimalSystems; ++s) {
            FDamParams[c][s] = DefaultDamParams(c, s);
            FDamReplacementParams[c][s] = DefaultDamReplacementParams(c, s);
            FWeanerParams[c][s] = DefaultWeanerParams(c, s);
        }
    }
}

// ---- Accessors ----

int TQXsim::CheckedIndex(int i, int lo, int hi, const char* what) {
    // Both limits are valid values. The index is handed back unchanged, so the check can stand
    // inside a subscript; an index outside throws with its value and the allowed range in the
    // message.
    if (i < lo || i > hi)
        throw rtl::EListError(std::string("No ") + what + " " + std::to_string(i) + " (" +
                              std::to_string(lo) + ".." + std::to_string(hi) + ")");
    return i;
}

int TQXsim::GetNoPaddocks() {
    int n = 0;
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (FImplementPaddock[p]) ++n;
    // The count is made afresh from the flags on each call, and the stored copy is refreshed with
    // it, so the copy is only as recent as the last call.
    FNoPaddocks = n;
    return n;
}

void TQXsim::SetManOption(int value) {
    FManOption = value;
    // Options 0, 1 and 3 run a single paddock: 0 has neither animals nor crop, 1 has animals, 3
    // has the crop. Any other option turns animals on and leaves FCrop_sim as it was.
    FSingle_pdk_sim = value == 0 || value == 1 || value == 3;
    FAnimalSim = true;
    if (FSingle_pdk_sim) {
        FAnimalSim = value != 0 && value != 3;
        FCrop_sim = value == 3;
    }
}

void TQXsim::SetMP_phase(int value) {
    // Looked up before anything is changed, so if the lookup throws, the current phase and its
    // parameters stay as they were.
    const TMP_GrazeParams& params = FMP_GrazeParams_array[Phase(value)];
    // Must come before the new phase is stored, or the comparison would find no change.
    change_MP_phase = value != FMP_phase;
    FMP_phase = value;
    FMP_GrazeParams = params;
}

void TQXsim::SetDamReplacementParams(int cat, int sim_an_no, const TDamReplacementParams& value) {
    TDamReplacementParams& r = FDamReplacementParams[Cat(cat)][Sys(sim_an_no)];
    r = value;
    // With mothers present, the number of young kept is worked out here and overwrites the one
    // passed in; with none, the passed number stands.
    if (r.NoMother != 0) r.NoKidsReplace = CalcNoKidsReplace(r);
}

void TQXsim::SetConc(const TAnimalSupp& value) {
    FConc = value;
    // The stored copy is completed before it is handed out, so the farm and its animal systems
    // work from the same full set of values.
    CompleteAnimalSupp(FConc);
    for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetConc(FConc);
}

void TQXsim::SetMR(const TAnimalSupp& value) {
    FMR = value;
    CompleteAnimalSupp(FMR);
    for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetMR(FMR);
}

void TQXsim::SetForage(const TAnimalSupp& value) {
    FForage = value;
    CompleteAnimalSupp(FForage);
    for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetForage(FForage);
}

void TQXsim::ForEachPaddock(const std::function<void(int)>& work) const {
    // The implemented paddocks are packed into a gapless list, because the team counts its jobs
    // from 0: with paddocks 2 and 5 in use, jobs 0 and 1 map to them. The list lives in this call
    // and is captured by reference, so Run must finish its jobs before returning.
    int implemented[kMaxPaddocks];
    int count = 0;
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (FImplementPaddock[p]) implemented[count++] = p;
    FPaddockTeam.Run(count, [&](int i) { work(implemented[i]); });
}

int TQXsim::Core() const {
    // The first animal system decides the category for the farm. A type outside the known
    // categories counts as sheep, which keeps the result usable as an index into FManOption_stock.
    const int core = Animals[1]->CoreAnimalType();
    return core >= 1 && core <= kAnimalCategories ? core : atSheep;
}

// Two conditions must hold: the core category's stock option is 0 or 3, and the farm is either
// under option 2 or under option 1 with single-paddock grazing option 0.
bool TQXsim::IncludeAnAverages() const {
    const int stock = FManOption_stock[Core()];
    if (stock != 0 && stock != 3) return false;
    if (FManOption == 2) return true;
    return FManOption == 1 && FSP_GrazeParams.SP_GrazeOption == 0;
}

// ---- Copying ----

void TQXsim::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    const auto* src = dynamic_cast<const TQXsim*>(source);
    // Only the base assignment applies when the source is no farm; assigning a farm to itself also
    // ends here, before its paddocks and animals are rebuilt.
    if (src == nullptr || src == this) return;
    FDates = src->FDates;
    FSimDay = src->FSimDay;
    FSimWeek = src->FSimWeek;
    FSimMonth = src->FSimMonth;
    FSimDayOfMonth = src->FSimDayOfMonth;
    FSimYear = src->FSimYear;
    FSimLastDayOfMonth = src->FSimLastDayOfMonth;
    FManOption = src->FManOption;
    FManOption_stock = src->FManOption_stock;
    FNoLayers = src->FNoLayers;
    FSingle_pdk_sim = src->FSingle_pdk_sim;
    FCrop_sim = src->FCrop_sim;
    FNoAnimals_init = src->FNoAnimals_init;
    FNoAnimals = src->FNoAnimals;
    FImplementAnimalSysNo = src->FImplementAnimalSysNo;
    FAnimalSystemsNamed = src->FAnimalSystemsNamed;
    FIncludeAnimalGrowth = src->FIncludeAnimalGrowth;
    FSP_CutParams = src->FSP_CutParams;
    FSP_CropParams = src->FSP_CropParams;
    FSP_GrazeParams = src->FSP_GrazeParams;
    FMP_CutParams = src->FMP_CutParams;
    FMP_CutParams_date = src->FMP_CutParams_date;
    FMP_GrazeParams_array = src->FMP_GrazeParams_array;
    FMP_GrazeParams = src->FMP_GrazeParams;
    FMP_implement_phase = src->FMP_implement_phase;
    FMP_phase = src->FMP_phase;
    FFireParams = src->FFireParams;
    FNuRemoved = src->FNuRemoved;
    FNoPaddocks = src->FNoPaddocks;
    FImplementPaddock = src->FImplementPaddock;
    FSingle_pdk = src->FSingle_pdk;
    FMP_CurrentGrazePdk = src->FMP_CurrentGrazePdk;
    FMP_DaysOnPdk = src->FMP_DaysOnPdk;
    SP_RG_DaysOnPdk = src->SP_RG_DaysOnPdk;
    // Copied without the setters: the source's values were completed when they were set, and
    // passing them to the present animals would be wasted, as those are replaced below.
    FConc = src->FConc;
    FMR = src->FMR;
    FForage = src->FForage;
    FFeedMan_Growing = src->FFeedMan_Growing;
    FFeedMan_Mature = src->FFeedMan_Mature;
    FFeedMan_Lact = src->FFeedMan_Lact;
    FFeedMan_Preg = src->FFeedMan_Preg;
    FFeedMan_Wt = src->FFeedMan_Wt;
    FDamParams = src->FDamParams;
    FDamReplacementParams = src->FDamReplacementParams;
    FWeanerParams = src->FWeanerParams;
    FWeanerOn = src->FWeanerOn;
    FAllowMultWeanerPerYr = src->FAllowMultWeanerPerYr;
    FWeanerImportedYr = src->FWeanerImportedYr;
    FKidOn = src->FKidOn;
    FGHGfactors = src->FGHGfactors;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        // The new paddock is tied to this farm's climate, not the source's, so it does not depend
        // on how long the source lives through that pointer. It is filled before it takes the old
        // one's place; pointers held to the old paddock end with it.
        auto pdk = std::make_unique<TQXPaddock>(Climate.get());
        pdk->Assign(src->Paddocks[p].get());
        Paddocks[p] = std::move(pdk);
    }
    ImplementFert = src->ImplementFert;
    ImplementIrrig = src->ImplementIrrig;
    ImplementNI = src->ImplementNI;
    BulkNuTest = src->BulkNuTest;
    BulkNuApp = src->BulkNuApp;
    // Schedules are overwritten in place, so pointers to them stay valid, unlike those to paddocks
    // and animals. An inhibitor takes over parameters only, not a running action.
    for (int i = 1; i <= kSchedules; ++i) {
        Fertilizer[i]->Assign(src->Fertilizer[i].get());
        Irrigation[i]->Assign(src->Irrigation[i].get());
        NitrifInhib[i]->Assign(src->NitrifInhib[i].get());
    }
    for (int s = 1; s <= kAnimalSystems; ++s) {
        // Built as sheep whatever the source holds, so the actual category has to come across
        // through Assign.
        auto an = std::make_unique<TQXanimal>(atSheep);
        an->Assign(src->Animals[s].get());
        Animals[s] = std::move(an);
    }
}

}  // namespace model
