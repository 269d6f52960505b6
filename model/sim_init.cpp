// Bringing the whole farm to the start of a run: options passed down, crop slots, the initial cut,
// the starting rotation phase, stock switches, per-paddock state, initial conditions, the herd
// calendar and the cells.
#include <algorithm>

#include "model/routines.h"
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace model {

// Passes the options kept by the base class to every paddock and animal system, in use or not. The
// reset flag for initial conditions goes only to paddocks taking part. Init calls this again so
// that they all match at the start of a run.
void TQXsim::SetZTOptions(const TZTOptions& value) {
    TQXclass::SetZTOptions(value);
    for (int p = 1; p <= kMaxPaddocks; ++p) Paddocks[p]->SetZTOptions(FZTOptions);
    for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetZTOptions(FZTOptions);
    const int reset = FZTOptions.UseUserPdkVars_IC ? 1 : 0;
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (FImplementPaddock[p]) Paddocks[p]->Water().SetResetICs(reset);
}

// Keeps its own copy of the initial conditions, fills the layers below the stored ones, and hands
// the result to the paddocks in use. The caller's value is not altered.
void TQXsim::SetPdkVars_IC(const TPdkVars_IC& value) {
    FPdkVars_IC = value;
    TPdkVars_IC& ic = FPdkVars_IC;
    const int n = ic.NoLayers_stored;
    // A set without a stored layer has nothing to extend from; it is handed on as it is.
    if (n >= 1 && n < kMaxLayers) {
        // Deeper layers repeat the deepest stored one: with 4 layers stored, layer 5 and all below
        // it take the values of layer 4. This covers water, organic pools and the inorganic forms
        // of every patch class.
        for (int L = n + 1; L <= kMaxLayers; ++L) {
            ic.WaterVars_IC.th_sf_coeff[L] = ic.WaterVars_IC.th_sf_coeff[n];
            ic.WaterVars_IC.th_sf[L] = ic.WaterVars_IC.th_sf[n];
            for (int pool = Fast; pool <= Inert; ++pool)
                for (int e : {elC, elN}) ic.NuVars_IC.WOrg[pool][e][L] = ic.NuVars_IC.WOrg[pool][e][n];
            for (int patch = 0; patch < kPatchClasses; ++patch)
                for (int cs : {csNO3, csNH4})
                    ic.NuVars_IC.WInorg[patch][cs][L] = ic.NuVars_IC.WInorg[patch][cs][n];
        }
    }
    const int reset = FZTOptions.UseUserPdkVars_IC ? 1 : 0;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p]) continue;
        Paddocks[p]->Water().SetVars_IC(ic.WaterVars_IC);
        Paddocks[p]->Nutrient().SetVars_IC(ic.NuVars_IC);
        Paddocks[p]->Water().SetResetICs(reset);
    }
}

// Applies the initial conditions that SetVars_IC handed over earlier, and does so only when the
// user's own are chosen. Without that option the paddocks keep the state their Init gave them.
void TQXsim::ReSetPdkVars_IC() {
    if (!FZTOptions.UseUserPdkVars_IC) return;
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p]) continue;
        Paddocks[p]->Water().InitSWC();
        Paddocks[p]->Nutrient().Implement_Vars_IC();
    }
}

// Stores the grazing parameters and works out how many animals would eat the pasture down to the
// residual in the planned stay. The intake is read after system 1 has been initialised.
void TQXsim::SetSP_GrazeParams(const TSP_GrazeParams& value) {
    Animals[1]->Init();
    // Init passes the member itself to have the number worked out again, and then there is nothing
    // to copy.
    if (&value != &FSP_GrazeParams) FSP_GrazeParams = value;
    TSP_GrazeParams_RG_wt_days& g = FSP_GrazeParams.SP_GrazeParams_RG_wt_days;
    const Extended intake = Animals[1]->I_Wref().Imx_pas_ref;
    // A stay shorter than a day, or an animal that eats nothing, puts no animals on the paddock.
    if (g.days_on_pdk < 1 || intake <= 0 || FSingle_pdk < 1 || FSingle_pdk > kMaxPaddocks) {
        g.NoAnimals = 0;
        return;
    }
    const Extended area = Paddocks[FSingle_pdk]->Params().area;
    // Pasture to be removed divided by what one animal eats during the stay. With area 1, pasture
    // 0.25, residual 0.125, 5 days and an intake of 10, that is 1250 / 50 = 25 animals.
    const Extended n =
        area * 10000 * (static_cast<Extended>(g.Wpas_graze) - g.Wresidual) / (g.days_on_pdk * intake);
    g.NoAnimals = static_cast<int>(rtl::Trunc(std::clamp(n, -1e9L, 1e9L)));
}

// Derives the cell layout from the stocking density: density gives the share wetted by urine, that
// gives the number of cells, and the number gives area and animals per cell. ValidateRunSetup
// tests the count and area before management option 4 may run.
void TQXsim::SetSHPparams(const TSHPparams& value) {
    FSHPparams = value;
    TSHPparams& c = FSHPparams;
    const TQXanimal& an = *Animals[1];
    const Extended intake = an.I_Wref().Imx_pas_ref;
    const Extended days = c.SHP_days_on_pdk;
    // A stay under a day or an animal without intake would make the divisor useless, so the
    // density becomes zero and no animals are placed.
    c.SHP_rho_pdk = days >= 1 && intake > 0
                        ? static_cast<Single>((static_cast<Extended>(c.SHP_Wpas_graze) - c.SHP_Wresidual) /
                                              (days * intake))
                        : 0.0f;
    // The cells are paddocks of the farm: at least one, at most as many as it has.
    const Extended wetted =
        static_cast<Extended>(c.SHP_rho_pdk) * an.Params().Urine_area * an.Params().Urine_events;
    // The inverse of the wetted share, cut to a whole number: 0.3 gives 3.33 and so 3 cells. With
    // nothing wetted there is no inverse and the largest count is taken. The lower bound of 1
    // keeps the divisions below from dividing by zero.
    Extended cells = wetted > 0 ? 1.0L / wetted : kMaxPaddocks;
    cells = std::clamp(rtl::Trunc(std::min(cells, 1e9L)) * 1.0L, 1.0L, static_cast<Extended>(kMaxPaddocks));
    c.SHP_no_cells = static_cast<int>(cells);
    c.SHP_cell_area = c.SHP_pdk_area / static_cast<Single>(c.SHP_no_cells);
    const Extended perCell = static_cast<Extended>(c.SHP_pdk_area) * 10000 * c.SHP_rho_pdk / c.SHP_no_cells;
    c.SHP_NoAnimals_cell = static_cast<int>(rtl::Trunc(std::clamp(perCell, 0.0L, 1e9L)));
    // The total is built from the whole animals per cell so that all cells are stocked alike: 10.7
    // per cell over 3 cells gives 10 and 30, not 32.
    c.SHP_NoAnimals = c.SHP_NoAnimals_cell * c.SHP_no_cells;
}

// Turns the farm into equal cells, each a copy of the single paddock with the cell's area and no
// slope. It replaces the paddock switches and the paddock count, so Init must call it before the
// loop that prepares the paddocks in use.
void TQXsim::InitSHP() {
    SHP_GrazeDays = 0;
    SHP_OnPdk = false;
    const int single = FSingle_pdk;
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (p != single) Paddocks[p]->Assign(Paddocks[single].get());
    TPaddockParams cell = Paddocks[single]->Params();
    cell.area = FSHPparams.SHP_cell_area;
    cell.inclination = 0;
    TQXanimal& an = *Animals[1];
    an.SetIncludeGrowth(false);
    an.SetWPasResidual(FSHPparams.SHP_Wresidual * 10000);
    an.SetSD(0);
    const int cells = std::clamp(FSHPparams.SHP_no_cells, 0, kMaxPaddocks);
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        // The first cells are switched on and the remaining paddocks off, whatever was chosen for
        // the farm.
        FImplementPaddock[p] = p <= cells;
        if (p <= cells) Paddocks[p]->SetParams(cell);
        AnimalsOnPdk[p] = false;
    }
    if (cells >= 1) FNoPaddocks = cells;
    SHP_pdk_return = 0;
}

void TQXsim::InitStartingPhase() {
    // The phase in force on the run's first day, whatever day the previous run ended on.
    rtl::DateParts start = rtl::DecodeDate(FDates.dt_start);
    // The search is made in 2001, which has no 29 February; EncodeDate would fail on it.
    if (start.month == 2 && start.day == 29) start.day = 28;
    int phase = 0;
    // The first phase in use is the fallback for when no start day is matched below.
    for (int j = 1; j <= kRotationPhases && phase == 0; ++j)
        if (FMP_implement_phase[j]) phase = j;
    // With no phase in use, the current number is kept if it is within range, otherwise phase 1.
    if (phase == 0) phase = FMP_phase >= 1 && FMP_phase <= kRotationPhases ? FMP_phase : 1;
    const TDateTime first = rtl::EncodeDate(2001, start.month, start.day);
    for (int k = 0; k <= 364; ++k) {
        const TDateTime day = first + k;
        for (int j = 1; j <= kRotationPhases; ++j) {
            if (!FMP_implement_phase[j]) continue;
            const TMP_GrazeParams& g = FMP_GrazeParams_array[j];
            if (rtl::EncodeDate(2001, g.mn_start, g.dy_start) == day) phase = j;
        }
    }
    SetMP_phase(phase);
    // Cleared after the phase is set, so the run does not begin with a phase change pending.
    change_MP_phase = false;
}

// The order counts: checks first, then options, then the switches that decide which paddocks and
// systems run, then the state of those paddocks and animals, and the user's initial conditions
// last.
void TQXsim::Init() {
    ValidateRunSetup();
    TQXclass::Init();
    FSimDay = FSimWeek = FSimMonth = FSimYear = FSimDayOfMonth = 0;
    FSimLastDayOfMonth = false;
    // Starts at the maximum and is lowered below to the smallest layer count among the paddocks in
    // use.
    FNoLayers = kMaxLayers;
    SetZTOptions(FZTOptions);
    const int core = Core();
    FNoPaddocks = GetNoPaddocks();

    // Cleared everywhere first, so a crop paddock from an earlier run does not remain one when the
    // option or the paddock has changed.
    for (int p = 1; p <= kMaxPaddocks; ++p) Paddocks[p]->SetCropPdk(false);
    if (FManOption == 3) {
        TQXPaddock& pdk = *Paddocks[FSingle_pdk];
        pdk.SetCropPdk(true);
        pdk.SetImplement_ps(true, 6);
        pdk.SetImplement_ps(false, 7);
        pdk.SetImplement_ps(false, 8);
    }
    for (int p = 1; p <= kMaxPaddocks; ++p) Paddocks[p]->Nutrient().SetBulkNuApp(BulkNuApp);
    if (FZTOptions.IncludeNutrient)
        for (int i = 1; i <= kSchedules; ++i)
            if (Fertilizer[i]->Params().Implement) Fertilizer[i]->Init();
    for (int i = 1; i <= kSchedules; ++i) NitrifInhib[i]->StartRun();

    SetSP_GrazeParams(FSP_GrazeParams);

    if (FManOption == 0) {
        const TSP_CutParams& cut = FSP_CutParams;
        if (cut.SP_CutOption == 0)
            Paddocks[FSingle_pdk]->Cut(cut.SP_Return2Litter, cut.SP_CutParams_simple.Residual);
        else if (cut.SP_CutOption == 1)
            Paddocks[FSingle_pdk]->Cut(cut.SP_Return2Litter, cut.SP_CutParams_date.Residual);
    }

    for (int p = 1; p <= kMaxPaddocks; ++p) {
        crop_growing[p].fill(false);
        crop_grazing[p].fill(false);
    }
    crop_days_since_sowing.fill(0);

    if (FManOption == 2) InitStartingPhase();

    // For sheep and cattle the stock option decides on system 1, and option 0 switches off all
    // others. ValidateRunSetup applies the same rules in advance; change both together.
    if (core == atSheep || core == atCattle) {
        switch (FManOption_stock[core]) {
            case 0:
                FImplementAnimalSysNo[core][1] = true;
                for (int s = 2; s <= kAnimalSystems; ++s) FImplementAnimalSysNo[core][s] = false;
                break;
            case 1:
            case 2:
            case 4: FImplementAnimalSysNo[core][1] = false; break;
            default: break;
        }
    }

    if (FManOption == 1) {
        SP_RG_DaysOnPdk = 0;
        const TSP_GrazeParams& g = FSP_GrazeParams;
        // Growth is left on only under grazing option 0 without destocking, and then only if it is
        // chosen for this category.
        const bool grows =
            g.SP_GrazeOption == 0 && !g.SP_GrazeParams_SS.IncludeDeStock && FIncludeAnimalGrowth[core];
        for (int s = 1; s <= kAnimalSystems; ++s) {
            TQXanimal& an = *Animals[s];
            an.SetIncludeGrowth(grows);
            an.SetMature(true);
            an.SetPreg(false);
            an.SetLact(false);
        }
    } else if (FManOption == 2) {
        for (int s = 1; s <= kAnimalSystems; ++s) Animals[s]->SetIncludeGrowth(FIncludeAnimalGrowth[core]);
        for (int p = 1; p <= kMaxPaddocks; ++p) {
            if (FImplementPaddock[p]) {
                // Grazing starts in the lowest-numbered paddock that takes part.
                FMP_CurrentGrazePdk = p;
                break;
            }
        }
        FMP_DaysOnPdk = 0;
    } else if (FManOption == 4) {
        InitSHP();
    }
    SetManOption(FManOption);

    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!FImplementPaddock[p]) continue;
        AnimalsOnPdk[p] = false;
        Days_DeStock[p] = ReleaseDays[p] = CutAllocateDays[p] = 0;
        DaysSinceApp_Fert[p] = DaysSinceApp_Irrig[p] = 0;
        RainDeficit_Irrig[p] = 0;
        RotationReleaseCut[p] = RotationReleaseGraze[p] = AllocateToCut[p] = false;
        TQXPaddock& pdk = *Paddocks[p];
        pdk.Init();
        FNoLayers = std::min(FNoLayers, pdk.SoilParams().NoSoilLayers);
        // Handed over after the paddock's Init; they take effect only when ReSetPdkVars_IC runs at
        // the end.
        pdk.Water().SetVars_IC(FPdkVars_IC.WaterVars_IC);
        pdk.Nutrient().SetVars_IC(FPdkVars_IC.NuVars_IC);
    }
    // Must follow the loop above, which clears this flag for each paddock in use.
    if (FManOption == 1) AnimalsOnPdk[FSingle_pdk] = true;

    reset_MPgraze = false;
    FWeanerImportedYr[core] = false;

    for (int s = 1; s <= kAnimalSystems; ++s) {
        // Every system gets its initial count first; InitHerdCalendar then empties those that
        // begin without stock, such as young not yet born.
        FNoAnimals[core][s] = FNoAnimals_init[core][s];
        TQXanimal& an = *Animals[s];
        an.Init();
        an.SetForage(FForage);
        an.SetConc(FConc);
        an.SetMR(FMR);
        if (FImplementAnimalSysNo[core][s]) InitHerdCalendar(core, s);
    }
    UreaDays.fill(0);
    UreaApp.fill(0);
    // A run's growth is its own: no day of a run before it is held with its days.
    FGrowthDays.fill({});
    ReSetPdkVars_IC();
}

}  // namespace model
