// The store's three calls of a run, which read the whole farm: sizing the store from the run's
// dates and switches, recording one simulated day of every paddock, soil layer, animal system and
// the climate, and the weighted totals after the last day. Everything the store takes from the
// farm is read here and nowhere else.
#include <algorithm>

#include "model/carbon_constants.h"
#include "model/output_vars.h"
#include "model/routines.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Model units to the units of the outputs.
constexpr Extended kToTonnesDM = kRecordedTonnesDMperKgCm2;  // kg C/m² to t DM/ha
constexpr Extended kToDM = kRecordedDMperC;                  // C to dry matter
constexpr Extended kPerM2ToPerHa = 10000.0L;                 // kg/m² to kg/ha
constexpr Extended kToMm = 1000.0L;                          // m of water to mm

// One day's slot of the store: where a value of the day goes.
struct DayAt {
    int year;
    int doy;
    // Only the growth rate between cuts divides by this; the other values of the day go without
    // it.
    int daysInMonth;
};

// Writes one paddock's values of the day into the store, where each output number has its own
// series. It keeps references to the store, the simulation and the day's slot, so all three must
// outlive it. SetStData makes a recorder of its own for each paddock, so FItem is not shared
// between paddocks recorded at the same time.
class PaddockRecorder {
public:
    PaddockRecorder(TStorage& store, const TQXsim& sim, const DayAt& at)
        : FStore(store), FSim(sim), FAt(at) {}

    // The item is the paddock's row in the store, counted from 1, not its number on the farm. It
    // is set before the parts run because Put and the layer writer take their row from FItem.
    void Record(int item, const TQXPaddock& pdk) {
        FItem = item;
        RecordPlants(pdk);
        RecordIntakeAndCrop(pdk);
        RecordWater(pdk);
        RecordNutrients(pdk);
        RecordBalance(pdk);
        RecordLayers(pdk);
    }

private:
    // Sub-item 0 is used because these series have no layers. The value is narrowed to Single only
    // at this last step, so the unit factors are applied in Extended.
    void Put(int no, Extended value) {
        FStore.St_pdk[static_cast<std::size_t>(no)]->Setx(FItem, 0, FAt.year, FAt.doy,
                                                          static_cast<Single>(value));
    }

    // Index 0 of the paddock's arrays holds the total or mean over the active plants, and 1 to
    // kMaxSlots hold the slots. The figures are those of the paddock's latest CalcPaddockVars,
    // except the height, which the light calculation sets.
    void RecordPlants(const TQXPaddock& pdk) {
        const TPaddockVars& v = pdk.Vars();
        const Extended wtot = v.Wtot[elC][0];
        Put(poTotalDwt, wtot * kToTonnesDM);
        Put(poLiveDwt, v.Wlive[elC][0] * kToTonnesDM);
        Put(poDeadDwt, v.Wdead[elC][0] * kToTonnesDM);
        Put(poLeafDwt, v.Wleaf[elC][0] * kToTonnesDM);
        Put(poSheathDwt, v.Wsheath[elC][0] * kToTonnesDM);
        // A crop paddock whose last slot holds a crop other than a grain crop reports its grain
        // (bulbs and the like) apart from that of pastures and grain crops; only one of the two
        // is written on a day.
        const bool otherCrop = pdk.CropPdk() && pdk.Plant(kMaxSlots).CropKind() > 0;
        Put(otherCrop ? poGrainDwt_crop : poGrainDwt, v.Wgrain[elC][0] * kToTonnesDM);
        Put(poRootDwt, v.Wroot[elC][0] * kToTonnesDM);
        Put(poLAItot, v.LAI_tot[0]);
        Put(poLAIlive, v.LAI_live[0]);
        Put(poLAIdead, v.LAI_dead[0]);
        // Without shoot there is no live share, so 0 is stored instead of dividing by zero. With
        // 0.08 of 0.10 kg C/m² live the fraction is 0.8.
        Put(poLiveFrac, wtot > 0 ? v.Wlive[elC][0] / wtot : 0);
        Put(poHsp, v.hsp[0]);
        // RunOneDay clears the cut yield, and a cut that is returned to litter leaves it at 0, so
        // only material taken off the paddock shows up here.
        const Extended cut = pdk.CutYield()[elC];
        Put(poCutYield, cut * kToTonnesDM);
        const bool monthlyCuts = FSim.ManOption() == 0 && FSim.FSP_CutParams.SP_CutOption == 0;
        // Under this pair of options the cut is spread over the days of its month: 0.03 kg DM/m²
        // is 300 kg/ha, which in a 30-day month gives 10 kg/ha per day. Under other options the
        // series holds 0.
        Put(poCutGrowthRate, monthlyCuts ? cut * kToDM * kPerM2ToPerHa / FAt.daysInMonth : 0);
        const Extended growth = v.dWnet[0] * kToDM * kPerM2ToPerHa;
        Put(poGrowthRate, growth);
        // Net growth can be negative when losses exceed gains. This second series cuts such days
        // to 0, so its mean over a period is at least that of poGrowthRate.
        Put(poNetPosGrowthRate, growth > 0 ? growth : 0);
        // This stays in carbon, without the dry matter factor used for the growth rates. One term
        // is widened first so that the sum is formed in Extended.
        Put(poCtoSoil, (static_cast<Extended>(v.Wplant2soil[0]) + v.Wroot2soil[0]) * kPerM2ToPerHa);
        Put(poGLFwater, v.GLF_water[0]);
        Put(poNetPhys, v.Pn_day[0] * kPerM2ToPerHa);
        Put(poNfixed, v.Nfix * kPerM2ToPerHa);
        Put(poDeadToLitter, v.gam_dead[0]);
        // All slots are written each day, in use or not; CalcPaddockVars fills only the active
        // ones after its reset. SlotVar throws beyond slot 8, so a larger kMaxSlots needs wider
        // number families first.
        for (int s = 1; s <= kMaxSlots; ++s) {
            Put(SlotVar(poTotalDwt_ps, s), v.Wtot[elC][s] * kToTonnesDM);
            Put(SlotVar(poDwtFrac_ps, s), wtot > 1e-10L ? v.Wtot[elC][s] / wtot : 0);
            Put(SlotVar(poRootDwt_ps, s), v.Wroot[elC][s] * kToTonnesDM);
            Put(SlotVar(poGrowthRate_ps, s), v.dWnet[s] * kToDM * kPerM2ToPerHa);
            Put(SlotVar(poLAItot_ps, s), v.LAI_tot[s]);
            Put(SlotVar(poLAIlive_ps, s), v.LAI_live[s]);
            Put(SlotVar(poLAIdead_ps, s), v.LAI_dead[s]);
            // Nitrogen is held per unit of carbon. Dividing by the dry matter per carbon makes it
            // a percentage of dry matter: if that factor were 2, 0.05 kg N per kg C would be
            // stored as 2.5.
            Put(SlotVar(poShootN_ps, s), v.fNu_shoot[elN][s] * 100.0L / kToDM);
            Put(SlotVar(poGLFN_ps, s), v.GLF_nu[elN][s]);
        }
        Put(poShootN, v.fNu_shoot[elN][0] * 100.0L / kToDM);
        Put(poLiveShootN, v.fNu_shoot_live[elN][0] * 100.0L / kToDM);
        Put(poDeadShootN, v.fNu_shoot_dead[elN][0] * 100.0L / kToDM);
        Put(poRootN, v.fNu_root[elN][0] * 100.0L / kToDM);
        Put(poGLFN, v.GLF_nu[elN][0]);
        Put(poDigTotal, v.Dig_tot[0]);
        Put(poDigLive, v.Dig_live[0]);
        Put(poDigDead, v.Dig_dead[0]);
        Put(poWaterRootZone, v.WaterRootZone);
        Put(poWaterProfile, v.WaterProfile);
        // A soil without a saturated content (never initialised) has no saturation to report.
        const Extended thSat = pdk.Water().Params().th_sat[1];
        // The water content of layer 1 as a percentage of its saturated content: 0.3 of 0.4 is
        // stored as 75.
        Put(poTopLayerSat, thSat > 0 ? 100.0L * v.WaterTopLayer / thSat : 0);
    }

    // The crop yield is cleared by RunOneDay and filled by Harvest, so on days without a harvest
    // the grain figures are empty. The protein guard then avoids a division of zero by zero.
    void RecordIntakeAndCrop(const TQXPaddock& pdk) {
        Put(poIntake, pdk.AnIntake_pas() * kToDM);
        const TPlantCropYieldVars& crop = pdk.CropYield();
        const Extended grainC = crop.Wgrain[elC];
        Put(poGrainYield, grainC * kToTonnesDM);
        Put(poHarvestIndex, crop.HI);
        Put(poGrainProtein, grainC > 0 ? crop.Wgrain[elN] / grainC * kGrainNtoProtein : 0);
        Put(poStockDensity, pdk.SD());
    }

    // The water model works in metres, the outputs in millimetres: 0.003 m transpired and 0.001 m
    // evaporated are stored as an ET of 4.
    void RecordWater(const TQXPaddock& pdk) {
        const TWaterVars& w = pdk.Water().Vars();
        Put(poET, (static_cast<Extended>(w.Transp) + w.Evap) * kToMm);
        Put(poEvap, w.Evap * kToMm);
        Put(poTransp, w.Transp * kToMm);
        Put(poRunoff, w.Runoff * kToMm);
        Put(poDrainage, w.Drainage * kToMm);
        Put(poIrrigation, w.Irrig * kToMm);
        Put(poWaterBalance, w.Balance * kToMm);
    }

    void RecordNutrients(const TQXPaddock& pdk) {
        const TNuVars& n = pdk.Nutrient().Vars();
        // The first index 0 is the whole paddock; 1 and 2 are the patch classes that RecordLayers
        // stores. Leaching and runoff each add nitrate and ammonium.
        const Extended leach = static_cast<Extended>(n.WInorg_leach[0][csNO3]) + n.WInorg_leach[0][csNH4];
        const Extended runoff = static_cast<Extended>(n.WInorg_runoff[0][csNO3]) + n.WInorg_runoff[0][csNH4];
        const Extended denitr = static_cast<Extended>(n.SoilDeNitrN2O[0]) + n.SoilDeNitrN2[0];
        Put(poNleach, leach * kPerM2ToPerHa);
        Put(poNrunoff, runoff * kPerM2ToPerHa);
        Put(poVolat, n.VolatTot * kPerM2ToPerHa);
        Put(poN2denitr, n.SoilDeNitrN2[0] * kPerM2ToPerHa);
        Put(poN2Odenitr, n.SoilDeNitrN2O[0] * kPerM2ToPerHa);
        Put(poTotalDenitr, denitr * kPerM2ToPerHa);
        Put(poAtmNinput, n.atm_N_input * kPerM2ToPerHa);
        // Sums the four losses before converting, so the total is not built from rounded series.
        // Losses of 0.0002, 0.0001, 0.0003 and 0.0001 kg/m² give 7 kg/ha. Nitrogen carried off by
        // cuts, harvest or fire is not part of it.
        Put(poNoutput, (leach + runoff + n.VolatTot + denitr) * kPerM2ToPerHa);
        Put(poDung, n.WDung[elC] * kToTonnesDM);
        Put(poLitter, n.WLitter[elC] * kToTonnesDM);
        // The five depth intervals have consecutive numbers, so k = 3 lands on 20 to 30 cm; a
        // variable inserted among them would shift the rest. The factors turn ppm into percent
        // (20000 becomes 2) and kg/m² into t/ha (5 becomes 50).
        for (int k = 1; k <= 5; ++k) {
            Put(poSoilCpc_0_10cm + k - 1, n.Cppm_d[k] * 0.0001L);
            Put(poSoilCt_0_10cm + k - 1, n.WOrg_d[k][elC] * 10.0L);
        }
        Put(poSoilCpc30_tot, n.Cppm_30 * 0.0001L);
        Put(poSoilCt30_tot, n.WOrg_Tot_30[elC] * 10.0L);
        Put(poSoilC_tot, n.WOrg_Tot[elC] * 10.0L);
        Put(poCN30_tot, n.C2N_30Tot);
        Put(poCN30_fastslow, n.C2N_30FS);
        // Adding the pool to the number of the fast variable works only while Fast is 0 and Slow
        // and Inert follow it, in the same order as the output numbers.
        for (int pool = Fast; pool <= Inert; ++pool) {
            Put(poSoilCpc30_fast + pool, n.Cppm_pool_30[pool] * 0.0001L);
            Put(poSoilCt30_fast + pool, n.WOrg_pool_30[pool][elC] * 10.0L);
            Put(poSoilC_fast + pool, n.WOrg_pool_Tot[pool][elC] * 10.0L);
            Put(poCN30_fast + pool, n.C2N_30pool[pool]);
        }
        Put(poCresp_litter, n.Cresp_litter * kPerM2ToPerHa);
        Put(poCresp_dung, n.Cresp_dung * kPerM2ToPerHa);
        Put(poCresp_soil, n.Cresp_soil * kPerM2ToPerHa);
        Put(poCresp_tot, n.Cresp_tot * kPerM2ToPerHa);
        Put(poDungCin, n.Dung_in[elC] * kPerM2ToPerHa);
        Put(poDungNin, n.Dung_in[elN] * kPerM2ToPerHa);
        Put(poUrineNin, n.Urine_in[elN] * kPerM2ToPerHa);
        Put(poFertN, n.FertApp[elN] * kPerM2ToPerHa);
        Put(poPatchFrac, n.fa_patch);
        Put(poHalfLife_fast, n.HL_30F);
        Put(poHalfLife_slow, n.HL_30S);
        Put(poNmineralization, n.Nmnz_30[0] * kPerM2ToPerHa);
    }

    // Must run after the paddock's CalcMassBalance. Until then the dWOrgC fields hold the stock of
    // the morning instead of the day's change. The carbon and nitrogen balances are formed on 31
    // December and reset when a new balance starts, so their series stay at the reset value during
    // the year.
    void RecordBalance(const TQXPaddock& pdk) {
        const TPaddockBalVars& b = pdk.BalVars();
        const TNuVars& n = pdk.Nutrient().Vars();
        Put(poCbalance, b.Balance[elC] * kPerM2ToPerHa);
        Put(poNbalance, b.Balance[elN] * kPerM2ToPerHa);
        Put(poCnet, b.Cnet * kPerM2ToPerHa);
        Put(poCrespAn_C, b.Cresp_An_pdk_C * kPerM2ToPerHa);
        Put(poCrespAn_CO2, b.Cresp_An_pdk_CO2 * kPerM2ToPerHa);
        Put(poCH4stock, b.Cresp_An_pdk_CH4 * kPerM2ToPerHa);
        Put(poCH4fire, b.Fire_CH4 * kPerM2ToPerHa);
        Put(poN2Ofire, b.Fire_N2O * kPerM2ToPerHa);
        Put(poSoilCbalance, b.dWOrgC_Tot * kPerM2ToPerHa);
        Put(poSoilCbalance_fast, b.dWOrgC_pool_Tot[Fast] * kPerM2ToPerHa);
        Put(poSoilCbalance_slow, b.dWOrgC_pool_Tot[Slow] * kPerM2ToPerHa);
        Put(poNetCO2e, NetCO2e(b, n, FSim.FGHGfactors));
    }

    void RecordLayers(const TQXPaddock& pdk) {
        const TLayerArrayS& th = pdk.Water().Vars().th;
        const TNuVars& n = pdk.Nutrient().Vars();
        const bool patches = FStore.IncludePatches();
        // The paddock's own number of layers limits the loop, and the clamp keeps it within the
        // arrays. Init sizes the store for the deepest stored paddock, so the lower rows of a
        // shallower one are not written.
        const int layers = std::clamp(pdk.SoilParams().NoSoilLayers, 0, kMaxLayers);
        // LayerVarNo answers -1 for a variable that the run does not store, and the value is then
        // dropped. The loop can therefore offer all seven variables, of which a run without
        // patches keeps three.
        auto put = [&](TPdkLayerOutVar var, int layer, Extended value) {
            const int no = FStore.LayerVarNo(var);
            if (no < 0) return;
            FStore.St_pdk_L[static_cast<std::size_t>(no)]->Setx(FItem, layer, FAt.year, FAt.doy,
                                                                static_cast<Single>(value));
        };
        for (int l = 1; l <= layers; ++l) {
            put(loSWC, l, th[l]);
            // With patches the nitrate of each class is an amount, without it a concentration.
            put(loNO3, l,
                patches ? n.WInorg[0][csNO3][l] * kPerM2ToPerHa : Extended{n.Inorg_ppm[0][csNO3][l]});
            put(loNO3_p1, l, n.WInorg[1][csNO3][l] * kPerM2ToPerHa);
            put(loNO3_p2, l, n.WInorg[2][csNO3][l] * kPerM2ToPerHa);
            // Ammonium is a concentration with and without patches, unlike nitrate.
            put(loNH4, l, n.Inorg_ppm[0][csNH4][l]);
            put(loNH4_p1, l, n.Inorg_ppm[1][csNH4][l]);
            put(loNH4_p2, l, n.Inorg_ppm[2][csNH4][l]);
        }
    }

    // Positive means a net source, so carbon gained by the soil lowers the result: a gain of
    // 0.0003 kg C/m² alone gives -11 kg CO2/ha. The ratios of molar masses turn C into CO2 (44/12)
    // or CH4 (16/12) and N into N2O (44/28), before the factors of the run bring the gases to CO2
    // equivalents.
    static Extended NetCO2e(const TPaddockBalVars& b, const TNuVars& n, const TGHGfactors& f) {
        const Extended ch4 = f.CH4toCO2e, n2o = f.N2OtoCO2e;
        return -kPerM2ToPerHa * (44.0L / 12 * b.dWOrgC_Tot - 16.0L / 12 * b.Cresp_An_pdk_CH4 * ch4 -
                                 44.0L / 28 * n.SoilDeNitrN2O[0] * n2o - 16.0L / 12 * b.Fire_CH4 * ch4 -
                                 44.0L / 28 * b.Fire_N2O * n2o);
    }

    TStorage& FStore;
    const TQXsim& FSim;
    const DayAt& FAt;
    int FItem = 0;
};

// Values go in as the animal object holds them, with no factor for area; only the carbon intakes
// are turned into dry matter.
void RecordAnimal(TStorage& store, int item, const TQXanimal& animal, int noAnimals, const DayAt& at) {
    auto put = [&](TAnOutVar no, Extended value) {
        store.St_an[static_cast<std::size_t>(no)]->Setx(item, 0, at.year, at.doy, static_cast<Single>(value));
    };
    put(aoNoAnimals, noAnimals);
    put(aoSD, animal.SD());
    // A system without animals keeps the last state of its animal object; none of it is theirs.
    const bool present = noAnimals > 0;
    auto value = [present](Extended v) { return present ? v : Extended{0}; };
    const TAnimalIntake& in = animal.Intake();
    const TAnimalVars& v = animal.Vars();
    const Extended intake = in.Intake_tot_an[elC] * kToDM;
    put(aoIntake, value(intake));
    put(aoNintake, value(in.Intake_tot_an[elN]));
    put(aoPasIntake, value(in.Intake_pas_an[elC] * kToDM));
    put(aoPasNintake, value(in.Intake_pas_an[elN]));
    put(aoFrgIntake, value(in.Intake_frg_an[elC] * kToDM));
    put(aoFrgNintake, value(in.Intake_frg_an[elN]));
    put(aoConcIntake, value(in.Intake_conc_an[elC] * kToDM));
    put(aoConcNintake, value(in.Intake_conc_an[elN]));
    put(aoMRIntake, value(in.Intake_MR_an[elC] * kToDM));
    put(aoMRNintake, value(in.Intake_MR_an[elN]));
    put(aoMilkIntake, value(in.Intake_milk_an[elC] * kToDM));
    put(aoMEintake, value(in.ME_intake_an));
    put(aoMEintakeOptReq, value(v.ME_intake_opt_req));
    put(aoMEintakeMxReq, value(v.ME_intake_mx_req));
    put(aoPasDig, value(animal.PastureInputs().dig_pas_tot));
    put(aoW, value(v.W));
    put(aoW_P, value(v.W_P));
    put(aoW_F, value(v.W_F));
    put(aoW_H, value(v.W_H));
    put(aoMilk, value(v.Milk));
    // The argument is worked out even for a system without animals, so zero intake has to be
    // caught here and not by the value helper. With 20 of milk from 16 of dry matter the result is
    // 1.25.
    put(aoMilkPerIntake, value(in.Intake_tot_an[elC] > 0 ? v.Milk / intake : 0));
    put(aoCH4, value(animal.Outputs().Resp_CH4));
}

// The position in the array is the variable number, so the order must match TClmOutVar. Climate
// has no items, hence row 0.
void RecordClimate(TStorage& store, const TClimate& c, const DayAt& at) {
    const Single values[kClmOutVarCount] = {c.GetRain(), c.GetTmx(),      c.GetTmean(),
                                            c.GetTmn(),  c.GetTranspC3(), c.GetTranspC4()};
    for (int no = 0; no < kClmOutVarCount; ++no)
        store.St_clm[static_cast<std::size_t>(no)]->Setx(0, 0, at.year, at.doy, values[no]);
}

}  // namespace

// Collects what the store needs to size itself and passes it to the overload that does the sizing.
// It returns false without a simulation, and SetStData ignores its calls until the series exist.
bool TStorage::Init() {
    if (stQXsim == nullptr) return false;
    TStorageRunInfo run;
    run.dt_start = stQXsim->FDates.dt_start;
    run.dt_end = stQXsim->FDates.dt_end;
    run.SinglePdkSim = stQXsim->Single_pdk_sim();
    run.IncludePatches = stQXsim->ZTOptions().IncludePatches;
    // The layers the recorders write: each stored paddock's own.
    run.NoLayers = 0;
    // Counts the paddocks chosen for storing and, in a single-paddock run, the simulated one even
    // if it was not chosen. Paddocks of 8 and 12 layers give 12.
    for (int p = 1; p <= kMaxPaddocks; ++p)
        if (IncludePdk[p] || (run.SinglePdkSim && p == stQXsim->FSingle_pdk))
            run.NoLayers = std::max(run.NoLayers, stQXsim->Paddocks[p]->SoilParams().NoSoilLayers);
    // A store with no paddock of its own records the last one (fnPdkNo): counted at its most.
    if (run.NoLayers <= 0) run.NoLayers = kMaxLayers;
    return Init(run);
}

// Copies the state the simulation holds at the moment of the call, so the day's work, including
// the mass balances, has to be finished first.
void TStorage::SetStData() {
    // Nothing to record into before a successful Init.
    if (stQXsim == nullptr || St_pdk.empty()) return;
    const TQXsim& sim = *stQXsim;
    const rtl::DateParts today = rtl::DecodeDate(sim.Today());
    // Worked out once for all recorders: 15 February 2024 gives year 2024, day 46 and 29 days in
    // the month.
    const DayAt at{today.year, DayOfYear(sim.Today()), DaysInMonth(today.year, today.month)};

    // Each paddock's values go to its own item's rows, so the paddocks are recorded side by side.
    sim.PaddockTeam().Run(FNoPdks, [&](int i) {
        // The team counts from 0 and the store's items from 1; fnPdkNo then gives the farm's
        // number of the paddock kept in that item.
        const int k = i + 1;
        PaddockRecorder(*this, sim, at).Record(k, *sim.Paddocks[fnPdkNo(k)]);
    });

    const int core = sim.Core();
    for (int k = 1; k <= FNoAns; ++k) {
        const int a = fnAnNo(k);
        RecordAnimal(*this, k, *sim.Animals[a], sim.GetNoAnimals(core, a), at);
    }
    RecordClimate(*this, *sim.Climate, at);
}

// The weights are the paddock areas and the head counts as they stand at the call. Areas are
// passed for every paddock, stored or not, under its farm number.
void TStorage::CalcTotals() {
    if (stQXsim == nullptr) return;
    const TQXsim& sim = *stQXsim;
    TStorageTotalsInfo info;
    for (int p = 1; p <= kMaxPaddocks; ++p) info.PdkArea[p] = sim.Paddocks[p]->Params().area;
    const int core = sim.Core();
    for (int a = 1; a <= kStoreAnimalSystems; ++a)
        info.NoAnimals[a] = static_cast<Single>(sim.GetNoAnimals(core, a));
    info.NoLayers = sim.NoLayers();
    CalcTotals(info);
}

}  // namespace model
