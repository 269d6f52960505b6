#pragma once
// The whole farm: one climate store shared by up to 30 paddocks, the fertiliser, irrigation and
// nitrification-inhibitor schedules, 17 animal systems, and every management setting of a run —
// which management option is in force, cutting, set-stocked and rotational grazing, crops, the herd,
// feeding, fire and greenhouse-gas factors.
//
// A TQXsim holds several dated lists of 54,900 entries; it only ever lives on the heap (see
// TQXsim::Create) and its records are handed around by reference.
#include <array>
#include <cstdint>
#include <memory>

#include "model/animal.h"
#include "model/climate.h"
#include "model/component.h"
#include "model/nutrient.h"
#include "model/paddock.h"
#include "model/paddock_team.h"
#include "model/schedules.h"
#include "model/water.h"

namespace model {

constexpr int kAnimalSystems = 17;
constexpr int kRotationPhases = 4;
constexpr int kGrazeCrops = 2;
constexpr int kSchedules = 4;
// The dated cut and graze lists have room for as many dates as the climate store has days; only
// the entries up to the last one written take memory (a simulation holds four such lists, mostly
// empty, and copies them whenever its parameters are read or set).
constexpr int kSimDateListSize = kDatedListDates;

using TSimDateList = RFillArray<TDateTime, 1, kSimDateListSize>;
using TSimPdkList = RFillArray<int, 1, kSimDateListSize>;
using TSysArrayI = RArray<int, 1, kAnimalSystems>;
using TCatSysArrayI = RArray<TSysArrayI, 1, kAnimalCategories>;
using TCatSysArrayB = RArray<RArray<bool, 1, kAnimalSystems>, 1, kAnimalCategories>;
using TCatArrayB = RArray<bool, 1, kAnimalCategories>;
using TCatArrayI = RArray<int, 1, kAnimalCategories>;
using TPdkArrayI = RArray<int, 1, kMaxPaddocks>;
using TPdkArraySingle = RArray<Single, 1, kMaxPaddocks>;

struct TSimDates {
    TDateTime dt_start = 0;
    TDateTime dt_end = 0;
};

struct TGHGfactors {
    Single CH4toCO2e = 21;
    Single N2OtoCO2e = 310;
};

struct TPdkVars_IC {
    int NoLayers_stored = 0;
    TWaterVars_IC WaterVars_IC{};
    TNuVars_IC NuVars_IC{};
};

// ---- Cutting and single-paddock grazing ----

struct TSP_CutParams_simple {
    Single Residual = 0.045f;  // kg C/m² of shoot left by a cut
};

struct TSP_CutParams_date {
    Single Residual = 0.045f;
    TSimDateList CutDate{};
    int CutDateCount = 0;
};

struct TSP_CutParams {
    int SP_CutOption = 0;  // 0 last day of every month, 1 listed dates, other values never
    TSP_CutParams_simple SP_CutParams_simple{};
    TSP_CutParams_date SP_CutParams_date{};
    bool SP_Return2Litter = false;
};

struct TSP_GrazeParams_SS {
    bool IncludeDeStock = false;
    Single dwt_DeStock = 0.045f;
    Single dwt_ReStock = 0.09f;
    int MinDays_DeStock = 30;
};

struct TSP_GrazeParams_VSS {
    int vss_interval = 7;
    bool vss_interval_days = true;
    Single Residual_vss = 0.0675f;
    Single vss_SD_mx = 50;
    bool Implement_vss_SD_mx = false;
};

struct TSP_GrazeParams_RG_wt {
    Single dwt_DeStock = 0.045f;
    Single dwt_ReStock = 0.1125f;
    Single Wpas_residual = 0.036f;
};

struct TSP_GrazeParams_RG_time {
    bool Interval_days = false;
    int Interval = 1;
    Single Wpas_residual = 0.0675f;
};

struct TSP_GrazeParams_RG_wt_days {
    Single Wpas_graze = 0.135f;
    Single Wresidual = 0.045f;
    int days_on_pdk = 1;
    int NoAnimals = 0;  // derived by SetSP_GrazeParams
};

struct TSP_GrazeParams_RG_wt_date {
    Single Wpas_residual = 0.045f;
    TSimDateList GrazeDate{};
    TDateArrayI GrazeDateAnNo{};  // animals on the matching date; only the first 4000 dates have one
    int GrazeDateCount = 0;
};

struct TSP_GrazeParams {
    int SP_GrazeOption = 0;  // 0 set stocking .. 5 listed dates
    TSP_GrazeParams_SS SP_GrazeParams_SS{};
    TSP_GrazeParams_VSS SP_GrazeParams_VSS{};
    TSP_GrazeParams_RG_wt SP_GrazeParams_RG_wt{};
    TSP_GrazeParams_RG_time SP_GrazeParams_RG_time{};
    TSP_GrazeParams_RG_wt_days SP_GrazeParams_RG_wt_days{};
    TSP_GrazeParams_RG_wt_date SP_GrazeParams_RG_wt_date{};
};

// ---- Multi-paddock rotation, rotation cutting, cells ----

struct TMP_GrazeParams_FixedTime {
    int DaysOnPdk = 14;
    bool Sequence = false;  // next paddock by number rather than by mass
};

struct TMP_GrazeParams_Wt {
    Single Wpas_graze = 0.135f;
    Single Wpas_residual = 0.045f;
    Single Wpas_moveon = 0.09f;
    Single Wpas_crit = 0.0675f;
    bool ChaseFeed = false;
};

struct TMP_GrazeParams_LeafStage {
    Single LeafStage = 3.0f;
    Single Wpas_graze = 0.135f;
    Single Wpas_residual = 0.045f;
    Single Wpas_moveon = 0.09f;
    Single Wpas_crit = 0.0675f;
    bool ChaseFeed = false;
};

struct TMP_GrazeParams {
    int MP_GrazeOption = 3;  // 0 fixed time, 3 pasture mass, 4 leaf stage; others: no rule
    int dy_start = 0, mn_start = 0;
    TMP_GrazeParams_FixedTime MP_GrazeParams_FixedTime{};
    TMP_GrazeParams_Wt MP_GrazeParams_Wt{};
    TMP_GrazeParams_LeafStage MP_GrazeParams_LeafStage{};
    bool Remove_Dry_MP_rotation = false;
};

struct TMP_CutParams {
    bool Implement = true;
    TPdkArrayB ImplementCut_pdk{};
    bool ApplydtRange = false;
    int dy_start = 1, mn_start = 10, dy_end = 30, mn_end = 4;
    Single Wallocate2cut = 0.1575f;
    Single Wcut = 0.18f;
    int days2cut = 21;
    Single Residual = 0.045f;
    bool Return2Litter = false;
};

struct TMP_CutParams_date {
    Single Residual = 0.045f;
    TSimDateList CutDate{};
    TSimPdkList PdkNo_cut{};
    int CutDateCount = 0;
    bool Return2Litter = false;
};

struct TSHPparams {
    Single SHP_pdk_area = 10;  // ha
    Single SHP_cell_area = 0;  // derived
    Single SHP_Wpas_graze = 0.135f;
    Single SHP_Wresidual = 0.045f;
    int SHP_days_on_pdk = 1;
    int SHP_no_cells = 0;        // derived
    int SHP_NoAnimals = 0;       // derived
    int SHP_NoAnimals_cell = 0;  // derived
    Single SHP_rho_pdk = 0;      // derived, animals per m²
    int SHP_Nreturn = 0;
};

// ---- Crops ----

struct TSP_CropParams {
    Single Residual = 0;
    int dy_sow = 15, mn_sow = 3;
};

struct TCropGrazeParams {
    bool ImplementGrazeCrop = false;
    int dy_sow = 15, mn_sow = 3;
    bool Include_graze = true;
    Single Wcrop_graze = 0.135f;
    Single Wcrop_res = 0.045f;
    Single Wcrop_moveon = 0.09f;
    int Harvest_option = 0;
    int days2graze = 90;
    Single Wcrop_res_brassica = 0.045f;
};

// ---- Herd ----

struct TDamParams {
    int Birth_dy = 15, Birth_mn = 7;
    int LactDays = 300;
    int NoKids = 1;
    int dy_end = 15, mn_end = 1;
    Single Wt_end = 40;
    int months = 6, weeks = 24;
    int RemoveOption = 0;  // weaning by 0 date, 1 months, 2 weeks (and always by weight)
};

struct TDamReplacementParams {
    int Birth_dy = 15, Birth_mn = 7;
    int LactDays = 300;
    Single NoKids = 1;
    int dy_end = 15, mn_end = 1;
    Single Wt_end = 40;
    int months = 6, weeks = 24;
    int RemoveOption = 0;
    Single KidFemaleFrac = 0.5f;
    Single ReplacementRate = 0.2f;
    Single KidDeathRate = 0.05f;
    int ReplacementAge = 2;
    int NoMother = 0;
    int NoKidsReplace = 0;  // derived by TQXsim::SetDamReplacementParams
};

struct TWeanerParams {
    Single Wt_start = 20;
    Single Wt_end = 45;
    int dy_start = 1, mn_start = 1;
    int dy_end = 31, mn_end = 1;
    int months = 6, weeks = 24;
    int RemoveOption = 0;  // sale by 0 date, 1 months, 2 weeks (and always by weight)
};

// Defaults of the records whose defaults depend on the category (1..3) and system (1..17).
TDamParams DefaultDamParams(int cat, int sys);
TDamReplacementParams DefaultDamReplacementParams(int cat, int sys);
TWeanerParams DefaultWeanerParams(int cat, int sys);
// Young of a self-replacing herd kept for replacement; see TQXsim::SetDamReplacementParams.
int CalcNoKidsReplace(const TDamReplacementParams& r);
// Old (Trunc of n × (1 − rate)), evaluated the way the model always has: in extended precision.
int SurvivorsOf(int n, Single deathRate);

// Set stocking: whether the animals are on the paddock today, given whether they were on
// yesterday and the paddock's shoot mass (kg C/m²). They come off below the destocking mass (when
// destocking is on) and return only at the restocking mass.
bool SetStockingOn(bool wasOn, Single mass, const TSP_GrazeParams_SS& ss);

// A run's set-up cannot be simulated (an impossible herd or phase date, a bad holding paddock).
class ESimSetupError : public rtl::EModelError {
public:
    explicit ESimSetupError(const std::string& message) : rtl::EModelError(message) {}
};

template <class T>
using TPdkOwned = RArray<std::unique_ptr<T>, 1, kMaxPaddocks>;

class TQXsim final : public TQXclass {
public:
    // The simulation of an edition: 2 makes the animal systems dairy, 1 starts with four paddocks.
    // The object carries large dated lists, so it is only ever created here, on the heap.
    static std::unique_ptr<TQXsim> Create(int model);
    ~TQXsim() override;

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetZTOptions(const TZTOptions& value) override;
    void Init() override;
    using TQXclass::SetToday;

    // ---- Properties ----
    int Model() const { return FModel; }
    int ManOption() const { return FManOption; }
    void SetManOption(int value);
    int GetNoPaddocks();
    int NoPaddocks() { return GetNoPaddocks(); }
    int NoLayers() const { return FNoLayers; }
    bool Single_pdk_sim() const { return FSingle_pdk_sim; }
    bool Crop_sim() const { return FCrop_sim; }
    void SetCrop_sim(bool value) { FCrop_sim = value; }
    bool AnimalSim() const { return FAnimalSim; }
    // The threads that share a day's paddock work (one per processor by default; see
    // paddock_team.h); the store records a day's paddocks on them too.
    TPaddockTeam& PaddockTeam() const { return FPaddockTeam; }
    // work(p) for every implemented paddock p, on the team.
    void ForEachPaddock(const std::function<void(int)>& work) const;
    const TSP_GrazeParams& SP_GrazeParams() const { return FSP_GrazeParams; }
    // The record in place, for filling its dated lists without a copy; hand it back through
    // SetSP_GrazeParams (SetSP_GrazeParams(SP_GrazeParams())) to derive its animal number.
    TSP_GrazeParams& SP_GrazeParams() { return FSP_GrazeParams; }
    void SetSP_GrazeParams(const TSP_GrazeParams& value);
    int MP_phase() const { return FMP_phase; }
    void SetMP_phase(int value);
    const TSHPparams& SHPparams() const { return FSHPparams; }
    void SetSHPparams(const TSHPparams& value);
    const TAnimalSupp& Conc() const { return FConc; }
    const TAnimalSupp& MR() const { return FMR; }
    const TAnimalSupp& Forage() const { return FForage; }
    void SetConc(const TAnimalSupp& value);
    void SetMR(const TAnimalSupp& value);
    void SetForage(const TAnimalSupp& value);
    std::int64_t an_no_tot() const { return Fan_no_tot; }
    // Read views of the published fields, under their property names.
    const TSimDates& Dates() const { return FDates; }
    int Single_pdk() const { return FSingle_pdk; }
    const TSP_CutParams& SP_CutParams() const { return FSP_CutParams; }
    const TSP_CropParams& SP_CropParams() const { return FSP_CropParams; }
    const TMP_GrazeParams& MP_GrazeParams() const { return FMP_GrazeParams; }
    int MP_HoldingPdk() const { return FMP_HoldingPdk; }
    const TMP_CutParams& MP_CutParams() const { return FMP_CutParams; }
    const TMP_CutParams_date& MP_CutParams_date() const { return FMP_CutParams_date; }
    int MP_CurrentGrazePdk() const { return FMP_CurrentGrazePdk; }
    int MP_DaysOnPdk() const { return FMP_DaysOnPdk; }
    const TFireParams& FireParams() const { return FFireParams; }
    int CropGrazePdk() const { return FCropGrazePdk; }
    Single NuRemoved() const { return FNuRemoved; }
    const TFeedMan& FeedMan_Growing() const { return FFeedMan_Growing; }
    const TFeedMan& FeedMan_Mature() const { return FFeedMan_Mature; }
    const TFeedMan& FeedMan_Lact() const { return FFeedMan_Lact; }
    const TFeedMan& FeedMan_Preg() const { return FFeedMan_Preg; }
    const TFeedMan_Wt& FeedMan_Wt() const { return FFeedMan_Wt; }
    const TGHGfactors& GHGfactors() const { return FGHGfactors; }
    int SimDay() const { return FSimDay; }
    int SimWeek() const { return FSimWeek; }
    int SimMonth() const { return FSimMonth; }
    int SimDayOfMonth() const { return FSimDayOfMonth; }
    int SimYear() const { return FSimYear; }
    bool SimLastDayOfMonth() const { return FSimLastDayOfMonth; }
    const TPdkVars_IC& PdkVars_IC() const { return FPdkVars_IC; }
    void SetPdkVars_IC(const TPdkVars_IC& value);
    void ReSetPdkVars_IC();

    // ---- Indexed accessors (cat 1..3, sim_an_no 1..17, pdk_no 1..30, i phase 1..4 or crop 1..2);
    // an index outside its range raises rtl::EListError ----
    void SetImplementPaddock(int pdk_no, bool value) { FImplementPaddock[Pdk(pdk_no)] = value; }
    bool GetImplementPaddock(int pdk_no) const { return FImplementPaddock[Pdk(pdk_no)]; }
    void SetNoAnimals_init(int cat, int sim_an_no, int value) {
        FNoAnimals_init[Cat(cat)][Sys(sim_an_no)] = value;
    }
    int GetNoAnimals_init(int cat, int sim_an_no) const { return FNoAnimals_init[Cat(cat)][Sys(sim_an_no)]; }
    void SetNoAnimals(int cat, int sim_an_no, int value) { FNoAnimals[Cat(cat)][Sys(sim_an_no)] = value; }
    int GetNoAnimals(int cat, int sim_an_no) const { return FNoAnimals[Cat(cat)][Sys(sim_an_no)]; }
    // System s's body (protein, fat and water) once the herd events of the day last run were done,
    // kg: what the day's own growth started from.
    double BodyAfterHerd(int s) const { return FBodyAfterHerd[s]; }
    void SetImplementAnimalSysNo(int cat, int sim_an_no, bool value) {
        FImplementAnimalSysNo[Cat(cat)][Sys(sim_an_no)] = value;
    }
    bool GetImplementAnimalSysNo(int cat, int sim_an_no) const {
        return FImplementAnimalSysNo[Cat(cat)][Sys(sim_an_no)];
    }
    // Whether the file named the category's animal systems (their switches or their numbers): one
    // that names none runs the model's default system, which is none of the file's asking. True
    // until a reader says otherwise.
    void SetAnimalSystemsNamed(int cat, bool value) { FAnimalSystemsNamed[Cat(cat)] = value; }
    bool AnimalSystemsNamed(int cat) const { return FAnimalSystemsNamed[Cat(cat)]; }
    void SetIncludeAnimalGrowth(int cat, bool value) { FIncludeAnimalGrowth[Cat(cat)] = value; }
    bool GetIncludeAnimalGrowth(int cat) const { return FIncludeAnimalGrowth[Cat(cat)]; }
    void SetDamParams(int cat, int sim_an_no, const TDamParams& value) {
        FDamParams[Cat(cat)][Sys(sim_an_no)] = value;
    }
    const TDamParams& GetDamParams(int cat, int sim_an_no) const {
        return FDamParams[Cat(cat)][Sys(sim_an_no)];
    }
    void SetDamReplacementParams(int cat, int sim_an_no, const TDamReplacementParams& value);
    const TDamReplacementParams& GetDamReplacementParams(int cat, int sim_an_no) const {
        return FDamReplacementParams[Cat(cat)][Sys(sim_an_no)];
    }
    void SetWeanerParams(int cat, int sim_an_no, const TWeanerParams& value) {
        FWeanerParams[Cat(cat)][Sys(sim_an_no)] = value;
    }
    const TWeanerParams& GetWeanerParams(int cat, int sim_an_no) const {
        return FWeanerParams[Cat(cat)][Sys(sim_an_no)];
    }
    void SetWeanerOn(int cat, int sim_an_no, bool value) { FWeanerOn[Cat(cat)][Sys(sim_an_no)] = value; }
    bool GetWeanerOn(int cat, int sim_an_no) const { return FWeanerOn[Cat(cat)][Sys(sim_an_no)]; }
    void SetAllowMultWeanerPerYr(int cat, bool value) { FAllowMultWeanerPerYr[Cat(cat)] = value; }
    bool GetAllowMultWeanerPerYr(int cat) const { return FAllowMultWeanerPerYr[Cat(cat)]; }
    void SetWeanerImportedYr(int cat, bool value) { FWeanerImportedYr[Cat(cat)] = value; }
    bool GetWeanerImportedYr(int cat) const { return FWeanerImportedYr[Cat(cat)]; }
    void SetMP_GrazeParams_array(int i, const TMP_GrazeParams& value) {
        FMP_GrazeParams_array[Phase(i)] = value;
    }
    const TMP_GrazeParams& GetMP_GrazeParams_array(int i) const { return FMP_GrazeParams_array[Phase(i)]; }
    void SetMP_implement_phase(int i, bool value) { FMP_implement_phase[Phase(i)] = value; }
    bool GetMP_implement_phase(int i) const { return FMP_implement_phase[Phase(i)]; }
    void SetManOption_stock(int cat, int value) { FManOption_stock[Cat(cat)] = value; }
    int GetManOption_stock(int cat) const { return FManOption_stock[Cat(cat)]; }
    void SetCropGrazeParams(int i, const TCropGrazeParams& value) { FCropGrazeParams[Crop(i)] = value; }
    const TCropGrazeParams& GetCropGrazeParams(int i) const { return FCropGrazeParams[Crop(i)]; }

    // Whether the export writes animal averages: the core category keeps mature stock (option 0
    // or 3) and the mob is on one paddock at a time (rotation, or set stocking).
    bool IncludeAnAverages() const;

    // ---- Daily step ----
    void RunOneDay();
    void DoHerdDynamics();
    void RunOneDay_Cut();
    void RunOneDay_SPgraze();
    void RunOneDay_MPgraze();
    void RunOneDay_Crop();
    void SortPdkOrder();
    void MPgraze_FixedTime();
    void MPgraze_Wt();
    void MPgraze_LeafStage();
    void InitSHP();
    // Cutting of the rotation: shutting paddocks up by mass, cutting them by mass or days, and the
    // dated cuts.
    void RotationCutting();
    // The crop-grazing paddock's day before the rotation decides: sowing, grazing state, harvest.
    void CropGrazingDay();
    // Whether the fire burns in the year (on the fire day); draws from the model's generator when
    // fire years are random.
    bool FireYear(int year);
    // An EModelError naming the first animal system with animals whose day passes a ceiling of its
    // kind (AnimalCeilings): its weight, intake or milk (a herd's by the herd's ceilings), the day's
    // gain of body since the herd's events, its mean gain over the last kGainSpanDays days
    // (RecordGrowth), its foetus, its fat's share (naming what drove it), or young at foot
    // (YoungAtFoot) heavier than their dams; with the value and the ceiling.
    void CheckAnimalsWithinCeilings() const;
    // Adds the day's own growth of each system with animals to its record of its last days, which
    // starts again when the system's animal changed in the day's herd events, or its stage
    // (GrowthStage), or the system held no animals the day before.
    void RecordGrowth();
    // The stage of growth of system s's animal today: young at foot of the dams of system s - 1,
    // grown (mature) or growing.
    TGrowthStage GrowthStage(int core, int s) const;
    // Whether the young of dam system s of category core are at foot today: born and not yet
    // weaned. A breeding herd's young leave at weaning; a self-replacing herd's stay on in the same
    // system as replacements, and are no longer at foot from their weaning day to the next birth.
    bool YoungAtFoot(int core, int s) const;
    // The system of the dams whose young are system s of category core, or 0: a breeding herd's
    // young are the system after their dams', a self-replacing herd's young of the year the system
    // after the dams' own.
    int DamsOfYoung(int core, int s) const;
    // The links between an animal system and the paddock it is on.
    void SetAnimalPastureInputs(TQXanimal& animal, TQXPaddock& pdk);
    // The animal's own per-hectare intakes leave the plants and are recorded as eaten there.
    void GrazePaddock(TQXPaddock& pdk, const TQXanimal& animal);
    // Excreta of the animal's per-animal outputs at an_ha animals per hectare of this paddock.
    void ReturnExcreta(TQXPaddock& pdk, const TQXanimal& animal, Single an_ha);

    // Index checks of the accessors: each returns its argument or raises rtl::EListError.
    static int Cat(int cat) { return CheckedIndex(cat, 1, kAnimalCategories, "animal category"); }
    static int Sys(int sys) { return CheckedIndex(sys, 1, kAnimalSystems, "animal system"); }
    static int Pdk(int pdk) { return CheckedIndex(pdk, 1, kMaxPaddocks, "paddock"); }
    static int Phase(int i) { return CheckedIndex(i, 1, kRotationPhases, "rotation phase"); }
    static int Crop(int i) { return CheckedIndex(i, 1, kGrazeCrops, "grazing crop"); }
    static int CheckedIndex(int i, int lo, int hi, const char* what);

    // The category of animal system 1, on which the herd, grazing and feeding turn.
    int Core() const;
    // Total shoot carbon of a paddock (kg C/m²).
    Single PdkMass(int p) const;

    // ---- Fields (filled by the simulation-file reader, read by the output store) ----
    TSimDates FDates{};
    int FSimDay = 0, FSimWeek = 0, FSimMonth = 0, FSimDayOfMonth = 0, FSimYear = 0;
    bool FSimLastDayOfMonth = false;
    TCatArrayI FManOption_stock{};
    TCatSysArrayI FNoAnimals_init{};
    TCatSysArrayI FNoAnimals{};
    TCatArrayB FIncludeAnimalGrowth{};
    TPdkArrayB FImplementPaddock{};
    int FSingle_pdk = 1;
    TCatSysArrayB FImplementAnimalSysNo{};
    TCatArrayB FAnimalSystemsNamed{true, true, true};
    TSP_CutParams FSP_CutParams{};
    TSP_CropParams FSP_CropParams{};
    RArray<TMP_GrazeParams, 1, kRotationPhases> FMP_GrazeParams_array{};
    TMP_GrazeParams FMP_GrazeParams{};
    RArray<bool, 1, kRotationPhases> FMP_implement_phase{};
    bool change_MP_phase = false;
    int FMP_HoldingPdk = 1;
    TMP_CutParams FMP_CutParams{};
    TMP_CutParams_date FMP_CutParams_date{};
    int FMP_CurrentGrazePdk = 1, FMP_DaysOnPdk = 0;
    TFireParams FFireParams{};
    int SP_RG_DaysOnPdk = 0;
    int SHP_GrazeDays = 0;
    bool SHP_OnPdk = false;
    int SHP_pdk_return = 0;
    RArray<TCropGrazeParams, 1, kGrazeCrops> FCropGrazeParams{};
    int FCropGrazePdk = 2;
    Single FNuRemoved = 0;
    TFeedMan FFeedMan_Growing{}, FFeedMan_Mature{}, FFeedMan_Lact{}, FFeedMan_Preg{};
    TFeedMan_Wt FFeedMan_Wt{};
    // The farm's animals over all systems: each system's count is an int, so their sum may not be.
    std::int64_t Fan_no_tot = 0;
    TSysArrayI mate_doy{}, dry_doy{}, weaner_start_doy{}, weaner_end_doy{}, weaner_months{}, weaner_weeks{},
        weaner_days{};
    RArray<RArray<TDamParams, 1, kAnimalSystems>, 1, kAnimalCategories> FDamParams{};
    RArray<RArray<TDamReplacementParams, 1, kAnimalSystems>, 1, kAnimalCategories> FDamReplacementParams{};
    TSysArrayI kid_start_doy{}, kid_end_doy{}, kid_months{}, kid_weeks{}, kid_days{};
    RArray<RArray<TWeanerParams, 1, kAnimalSystems>, 1, kAnimalCategories> FWeanerParams{};
    TCatSysArrayB FWeanerOn{};
    TCatArrayB FAllowMultWeanerPerYr{}, FWeanerImportedYr{};
    TCatSysArrayB FKidOn{};
    TGHGfactors FGHGfactors{};
    TPdkArrayB AnimalsOnPdk{};
    TPdkArrayI Days_DeStock{};
    TPdkArrayB RotationReleaseCut{}, RotationReleaseGraze{};
    TPdkArrayI ReleaseDays{};
    TPdkArrayI CutAllocateDays{};
    TPdkArrayI DaysSinceApp_Fert{}, DaysSinceApp_Irrig{};
    TPdkArraySingle RainDeficit_Irrig{};
    TPdkArrayB AllocateToCut{};
    TPdkArrayI pdk_order{};
    bool reset_MPgraze = false;
    RArray<RArray<bool, 1, kGrazeCrops>, 1, kMaxPaddocks> crop_growing{}, crop_grazing{};
    RArray<int, 1, kGrazeCrops> crop_days_since_sowing{};
    TPdkArrayI UreaDays{};
    TPdkArraySingle UreaApp{};

    // Owned components.
    std::unique_ptr<TClimate> Climate;
    TPdkOwned<TQXPaddock> Paddocks;
    RArray<std::unique_ptr<TFertilizer>, 1, kSchedules> Fertilizer;
    RArray<std::unique_ptr<TIrrigation>, 1, kSchedules> Irrigation;
    RArray<std::unique_ptr<TNitrifInhib>, 1, kSchedules> NitrifInhib;
    TPdkArrayB ImplementFert{};
    bool BulkNuTest = true;
    bool BulkNuApp = false;
    TPdkArrayB ImplementIrrig{}, ImplementNI{};
    RArray<std::unique_ptr<TQXanimal>, 1, kAnimalSystems> Animals;

private:
    explicit TQXsim(int model);

    mutable TPaddockTeam FPaddockTeam;
    int FModel = 0;
    int FManOption = 1;
    int FNoPaddocks = 0;
    int FNoLayers = kMaxLayers;
    bool FSingle_pdk_sim = true, FCrop_sim = false, FAnimalSim = true;
    TSP_GrazeParams FSP_GrazeParams{};
    int FMP_phase = 1;
    TSHPparams FSHPparams{};
    TAnimalSupp FConc{}, FMR{}, FForage{};
    TPdkVars_IC FPdkVars_IC{};
    // The crop yield of a grain crop harvested at maturity today on the crop-grazing paddock.
    TPlantCropYieldVars FCropYieldToday{};
    bool FCropHarvestedToday = false;
    // Each animal system's body (protein, fat and water) once the day's herd events are done: the
    // day's gain is what its own growth adds to it, not a birth, a purchase or a cohort moved in.
    RArray<double, 1, kAnimalSystems> FBodyAfterHerd{};
    // The milk each young at foot of a system was handed today (L), for the day's check.
    RArray<Single, 1, kAnimalSystems> FMilkHanded{};
    // Each system's last days of one animal at one stage (RecordGrowth): its days since it started,
    // each day's own gain of body (the last kGainSpanDays kept, a ring) and the body at its end (one
    // more, so that the last kGainSpanDays days' change shows).
    struct TGrowthDays {
        bool held = false;  // the system had animals at the end of the last day recorded
        TGrowthStage stage = gsGrown;
        double lastBody = 0;
        int days = 0;
        std::array<double, kGainSpanDays> gain{};
        std::array<TBodyParts, kGainSpanDays + 1> body{};
    };
    RArray<TGrowthDays, 1, kAnimalSystems> FGrowthDays{};

    void SetHerdDefaults();
    void ValidateRunSetup() const;
    void InitHerdCalendar(int core, int s);
    void InitStartingPhase();
    void HerdTrading(int core, int s, int d, int m);
    void HerdBreeding(int core, int s, int d, int m, int doy, bool lastDay);
    void HerdDairyCycle(int core, int s, int d, int m, int doy);
    void HerdSelfReplacing(int core, int s, int d, int m, int doy, bool lastDay);
    // Starts the pregnancy of system s's dams; an EModelError when the conceptus their set starts it
    // with is past what their young's birth weight allows.
    void Conceive(int core, int s);
    // The day of animal system s, after its InitDay: young at foot are handed the milk their dams
    // gave today (their dams' system runs first), and their dams' most milk follows from what the
    // young needed. The single paddock and the rotation both run their animals so.
    void RunAnimalDay(int core, int s);
    // The milk each young of system `young` is handed of their dams' in system `dams`.
    Single MilkPerYoung(int core, int dams, int young) const;
    // An EModelError naming the systems and both figures when the milk the dams of young at foot
    // gave today is not the milk their young drank, or were handed and left because they needed no
    // more.
    void CheckMilkReachedYoung() const;
    void ApplyIrrigation(int p);
    void ApplyFertiliser(int p, int testPatch);
    void ApplyInhibitor(int p);
    void RotationMoveOff(int prev);
    bool CropOnPdk(int p) const;
};

}  // namespace model
