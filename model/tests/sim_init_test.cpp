// Starting a run: the starting rotation phase, paddock initial conditions handed to the paddocks and
// extended to the whole profile, and the initial cut of the cutting option.
#include <gtest/gtest.h>

#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using simtest::D;

namespace {

// One run start with its expected phase. Phases are numbered from 1 but the arrays count from 0,
// so used[0] and starts[0] belong to phase 1, while phase holds the number itself.
struct PhaseCase {
    const char* what;
    TDateTime start;
    bool used[4];
    int starts[4][2];  // day, month of each phase
    int phase;
};

class SimStartingPhase : public ::testing::TestWithParam<PhaseCase> {};

constexpr int kDefaults[4][2] = {{1, 9}, {1, 2}, {1, 4}, {1, 6}};

}  // namespace

// Writes all four phases through the setters, switches each on or off, and lets Init choose from
// FDates.dt_start alone. The result is read back twice: as the phase number and as the parameter
// set copied into FMP_GrazeParams.
TEST_P(SimStartingPhase, FromTheRunsStartDate) {
    const PhaseCase c = GetParam();
    auto sim = TQXsim::Create(0);
    sim->SetManOption(2);
    for (int j = 1; j <= 4; ++j) {
        TMP_GrazeParams g = sim->GetMP_GrazeParams_array(j);
        g.dy_start = c.starts[j - 1][0];
        g.mn_start = c.starts[j - 1][1];
        // Phase 4 gets a different grazing option from the other three, so the check of
        // FMP_GrazeParams below can tell whether its parameters came along with the phase number.
        g.MP_GrazeOption = j == 4 ? 0 : 3;
        sim->SetMP_GrazeParams_array(j, g);
        sim->SetMP_implement_phase(j, c.used[j - 1]);
    }
    sim->FDates.dt_start = c.start;
    // The day the previous run of a batch ended on plays no part.
    sim->SetToday(D(1999, 9, 2));
    sim->Init();
    EXPECT_EQ(sim->MP_phase(), c.phase);
    // Choosing the starting phase does not count as a change of phase, so the flag must still be
    // down after Init.
    EXPECT_FALSE(sim->change_MP_phase);
    EXPECT_EQ(sim->FMP_GrazeParams.MP_GrazeOption, c.phase == 4 ? 0 : 3);
    EXPECT_EQ(sim->Today(), D(1999, 9, 2));  // Init leaves the day alone
}

// The expected phases fit one pattern: up to the latest start among the used phases, that phase is
// expected; past it, the one with the earliest start. On 15 May the latest start is 1 September,
// giving phase 1. On 2 September with phases 2..4 the latest, 1 June, has passed, giving phase 2
// with its 1 February. Of equal starts the higher number wins. 29 February counts as 28 February,
// so it has not yet passed a start on that day, but 1 March has.
INSTANTIATE_TEST_SUITE_P(
    Table, SimStartingPhase,
    ::testing::Values(
        PhaseCase{"1 January", D(2001, 1, 1), {true, true, true, true}, {{1, 9}, {1, 2}, {1, 4}, {1, 6}}, 1},
        PhaseCase{"1 March", D(2001, 3, 1), {true, true, true, true}, {{1, 9}, {1, 2}, {1, 4}, {1, 6}}, 1},
        PhaseCase{"15 May", D(2001, 5, 15), {true, true, true, true}, {{1, 9}, {1, 2}, {1, 4}, {1, 6}}, 1},
        PhaseCase{"2 September, phases 2..4",
                  D(2001, 9, 2),
                  {false, true, true, true},
                  {{1, 9}, {1, 2}, {1, 4}, {1, 6}},
                  2},
        PhaseCase{"1 January, phases 2..4",
                  D(2001, 1, 1),
                  {false, true, true, true},
                  {{1, 9}, {1, 2}, {1, 4}, {1, 6}},
                  4},
        PhaseCase{"equal starts: the higher phase",
                  D(2001, 1, 1),
                  {true, false, true, false},
                  {{1, 5}, {1, 2}, {1, 5}, {1, 6}},
                  3},
        PhaseCase{"29 February is 28 February",
                  D(2004, 2, 29),
                  {true, true, false, false},
                  {{1, 1}, {28, 2}, {1, 4}, {1, 6}},
                  2},
        PhaseCase{"1 March of a leap year",
                  D(2004, 3, 1),
                  {true, true, false, false},
                  {{1, 1}, {28, 2}, {1, 4}, {1, 6}},
                  1}));

// Follows one set of user values through three stages: SetPdkVars_IC stores it and fills the
// layers below the last one supplied, the implemented paddocks are marked for a reset, and Init
// writes the values into their state.
TEST(SimInitialConditions, ExtendedToThirtyTwoLayersAndHandedToImplementedPaddocks) {
    auto sim = TQXsim::Create(0);
    for (int p = 1; p <= kMaxPaddocks; ++p) sim->SetImplementPaddock(p, p == 3 || p == 7);
    // Paddock 1 has just been switched off, and Init refuses a single paddock that is not on the
    // farm, so the single paddock has to move to an implemented one.
    sim->FSingle_pdk = 3;
    TZTOptions o = sim->ZTOptions();
    o.UseUserPdkVars_IC = true;
    sim->SetZTOptions(o);

    TPdkVars_IC ic;
    // Layers 1 to 20 are supplied; 21 to 32 have to be filled from layer 20.
    ic.NoLayers_stored = 20;
    for (int L = 1; L <= 20; ++L) {
        ic.WaterVars_IC.th_sf_coeff[L] = 2;
        // The value grows with depth, so the source layer shows in the copy: layer 20 gives 0.2,
        // layer 19 would give 0.19.
        ic.WaterVars_IC.th_sf[L] = 0.01f * L;
        // Pool, element and layer all enter the value, so a copy taken from the wrong pool or
        // element would not match.
        for (int pool = Fast; pool <= Inert; ++pool)
            for (int e = elC; e <= elK; ++e) ic.NuVars_IC.WOrg[pool][e][L] = 0.001f * L + pool + 10 * e;
        for (int patch = 0; patch < 3; ++patch)
            for (int cs = csNO3; cs <= csK; ++cs) ic.NuVars_IC.WInorg[patch][cs][L] = 1e-4f * L + cs;
    }
    ic.NuVars_IC.WLitter[elC] = 0.3f;
    sim->SetPdkVars_IC(ic);
    // Reads the simulation's own stored set; the local ic keeps only the 20 layers written above.
    const TPdkVars_IC& s = sim->PdkVars_IC();
    for (int L = 21; L <= 32; ++L) {
        EXPECT_EQ(s.WaterVars_IC.th_sf_coeff[L], 2);
        EXPECT_FLOAT_EQ(s.WaterVars_IC.th_sf[L], 0.2f);
        for (int pool = Fast; pool <= Inert; ++pool) {
            EXPECT_FLOAT_EQ(s.NuVars_IC.WOrg[pool][elC][L], s.NuVars_IC.WOrg[pool][elC][20]);
            EXPECT_FLOAT_EQ(s.NuVars_IC.WOrg[pool][elN][L], s.NuVars_IC.WOrg[pool][elN][20]);
            EXPECT_EQ(s.NuVars_IC.WOrg[pool][elP][L], 0);  // only C and N are extended
        }
        for (int patch = 0; patch < 3; ++patch) {
            EXPECT_FLOAT_EQ(s.NuVars_IC.WInorg[patch][csNO3][L], s.NuVars_IC.WInorg[patch][csNO3][20]);
            EXPECT_FLOAT_EQ(s.NuVars_IC.WInorg[patch][csNH4][L], s.NuVars_IC.WInorg[patch][csNH4][20]);
            // Phosphate follows the same rule as organic P: below the supplied layers it stays at
            // 0.
            EXPECT_EQ(s.NuVars_IC.WInorg[patch][csPO4][L], 0);
        }
    }
    for (int p = 1; p <= kMaxPaddocks; ++p)
        EXPECT_EQ(sim->Paddocks[p]->Water().ResetICs(), p == 3 || p == 7 ? 1 : 0) << p;

    sim->Init();  // puts each paddock's copy into its state
    for (int p : {3, 7}) {
        const TNuVars& v = sim->Paddocks[p]->Nutrient().Vars();
        EXPECT_FLOAT_EQ(v.WLitter[elC], 0.3f);
        // The last supplied layer, one in the middle of the extension and the bottom of the
        // profile.
        for (int L : {20, 26, 32}) {
            EXPECT_FLOAT_EQ(v.WOrg[Slow][elN][L], s.NuVars_IC.WOrg[Slow][elN][20]) << p << " " << L;
            EXPECT_FLOAT_EQ(v.WInorg[1][csNH4][L], s.NuVars_IC.WInorg[1][csNH4][20]) << p << " " << L;
        }
    }
    // Paddock 1 is not implemented, so the user's litter value must not reach it.
    EXPECT_NE(sim->Paddocks[1]->Nutrient().Vars().WLitter[elC], 0.3f);
}

// Leaves UseUserPdkVars_IC untouched. The set can still be stored, but neither Init nor a direct
// call of ReSetPdkVars_IC may carry it into a paddock.
TEST(SimInitialConditions, OffMeansNoResetAndNoChange) {
    auto sim = TQXsim::Create(0);
    TPdkVars_IC ic;
    ic.NoLayers_stored = 32;
    ic.NuVars_IC.WLitter[elC] = 0.3f;
    sim->SetPdkVars_IC(ic);
    sim->Init();
    for (int p = 1; p <= kMaxPaddocks; ++p) EXPECT_EQ(sim->Paddocks[p]->Water().ResetICs(), 0);
    // A copy, not a reference, so that it still holds the old state after the call below.
    const TNuVars before = sim->Paddocks[2]->Nutrient().Vars();
    sim->ReSetPdkVars_IC();
    EXPECT_EQ(sim->Paddocks[2]->Nutrient().Vars().WLitter[elC], before.WLitter[elC]);
    // Without this, the equality above would also hold if Init had already put the user's 0.3 in.
    EXPECT_NE(before.WLitter[elC], 0.3f);

    // A set without layers is handed on unextended.
    TPdkVars_IC empty;
    empty.WaterVars_IC.th_sf[1] = 0.5f;
    sim->SetPdkVars_IC(empty);
    EXPECT_EQ(sim->PdkVars_IC().WaterVars_IC.th_sf[2], 0);
}

// Runs Init under the cutting option and reads the yield it leaves. The field cut means a yield
// above zero is expected, so it is false both for cut option 2 and when the cut goes to litter.
TEST(SimInit, CuttingOptionCutsOnceAtInit) {
    struct Case {
        int cutOption;
        bool toLitter;
        bool cut;
    } cases[] = {{0, false, true}, {1, false, true}, {2, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        auto sim = TQXsim::Create(0);
        sim->SetManOption(0);
        sim->FSP_CutParams.SP_CutOption = c.cutOption;
        sim->FSP_CutParams.SP_Return2Litter = c.toLitter;
        // Both parameter sets get a residual close to nothing, so a cut finds pasture to remove
        // whichever set the option uses.
        sim->FSP_CutParams.SP_CutParams_simple.Residual = 0.001f;
        sim->FSP_CutParams.SP_CutParams_date.Residual = 0.001f;
        sim->Init();
        // What the cut took away is kept as the day's cut yield (none when it went to the litter).
        EXPECT_EQ(sim->Paddocks[1]->CutYield()[elC] > 0, c.cut) << c.cutOption << " " << c.toLitter;
        EXPECT_EQ(sim->Paddocks[2]->CutYield()[elC], 0);
    }
}

// Calls Init three times on one simulation, so the settings of each part carry over into the next.
TEST(SimInit, CountersOptionsAndStockSwitches) {
    auto sim = TQXsim::Create(0);
    sim->FSimDay = 40;
    // Switched on only so that Init has something to switch off again under mature stock.
    sim->SetImplementAnimalSysNo(atSheep, 5, true);
    TZTOptions o = sim->ZTOptions();
    o.IncludeNutrient = true;
    sim->SetZTOptions(o);
    sim->SetImplementPaddock(30, false);
    sim->Init();
    EXPECT_EQ(sim->FSimDay, 0);
    EXPECT_EQ(sim->NoPaddocks(), 29);
    EXPECT_LE(sim->NoLayers(), 32);
    EXPECT_EQ(sim->NoLayers(), sim->Paddocks[1]->SoilParams().NoSoilLayers);
    EXPECT_TRUE(sim->Paddocks[4]->ZTOptions().IncludeNutrient);
    EXPECT_TRUE(sim->Animals[17]->ZTOptions().IncludeNutrient);
    // Mature stock keeps system 1 only.
    EXPECT_TRUE(sim->GetImplementAnimalSysNo(atSheep, 1));
    EXPECT_FALSE(sim->GetImplementAnimalSysNo(atSheep, 5));
    // Set stocking starts with the animals on the single paddock.
    EXPECT_TRUE(sim->AnimalsOnPdk[1]);
    EXPECT_FALSE(sim->AnimalsOnPdk[2]);
    EXPECT_EQ(sim->GetNoAnimals(atSheep, 1), 100);
    // A crop run makes the single paddock a crop paddock with slot 6 only.
    sim->SetManOption(3);
    sim->Init();
    EXPECT_TRUE(sim->Paddocks[1]->CropPdk());
    EXPECT_TRUE(sim->Paddocks[1]->GetImplement_ps()[6]);
    EXPECT_FALSE(sim->Paddocks[1]->GetImplement_ps()[7]);
    EXPECT_FALSE(sim->Paddocks[2]->CropPdk());
    // A rotation starts on the lowest implemented paddock.
    sim->SetManOption(2);
    sim->SetImplementPaddock(1, false);
    sim->SetImplementPaddock(2, false);
    // Init refuses a holding paddock that is not on the farm, so it is set to one that is still
    // implemented. The single paddock is now switched off too, which a rotation accepts.
    sim->FMP_HoldingPdk = 3;
    sim->Init();
    EXPECT_EQ(sim->FMP_CurrentGrazePdk, 3);
    EXPECT_EQ(sim->FMP_DaysOnPdk, 0);
}

// SetSHPparams derives the cell count, cell area and herd size from the given values; Init under
// option 4 then turns the cells into paddocks 1 to SHP_no_cells.
TEST(SimInit, CellsFromTheSinglePaddock) {
    auto sim = TQXsim::Create(0);
    TSHPparams c = sim->SHPparams();
    c.SHP_pdk_area = 10;
    sim->SetSHPparams(c);
    const TSHPparams& d = sim->SHPparams();
    const TQXanimal& an = *sim->Animals[1];
    const double rho = (0.135 - 0.045) / (1.0 * an.I_Wref().Imx_pas_ref);
    // The tolerance is relative, one millionth of the expected value.
    EXPECT_NEAR(d.SHP_rho_pdk, rho, 1e-6 * rho);
    EXPECT_GE(d.SHP_no_cells, 1);
    EXPECT_LE(d.SHP_no_cells, 30);
    // The cells share the whole area equally: 4 cells, for example, would be 2.5 each.
    EXPECT_FLOAT_EQ(d.SHP_cell_area, 10.0f / d.SHP_no_cells);
    EXPECT_EQ(d.SHP_NoAnimals, d.SHP_NoAnimals_cell * d.SHP_no_cells);

    sim->SetManOption(4);
    sim->Init();
    EXPECT_EQ(sim->NoPaddocks(), d.SHP_no_cells);
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        // Init overrides the farm's own paddock switches: those up to the cell count are on, the
        // rest off.
        EXPECT_EQ(sim->GetImplementPaddock(p), p <= d.SHP_no_cells);
        if (p <= d.SHP_no_cells) {
            EXPECT_FLOAT_EQ(sim->Paddocks[p]->Params().area, d.SHP_cell_area);
            EXPECT_EQ(sim->Paddocks[p]->Params().inclination, 0);
        }
    }

    // Cells too small or a stay of no days: the count stays within the farm's paddocks.
    c.SHP_days_on_pdk = 0;
    sim->SetSHPparams(c);
    EXPECT_GE(sim->SHPparams().SHP_no_cells, 1);
    EXPECT_LE(sim->SHPparams().SHP_no_cells, 30);
    // A stay of no days leaves no animals, while the cell count still keeps its lower limit of 1.
    EXPECT_EQ(sim->SHPparams().SHP_NoAnimals, 0);
    // Non-zero again, so that the single cell expected below comes from the dense stocking and not
    // from the zero stay.
    c.SHP_days_on_pdk = 1;
    c.SHP_Wpas_graze = 50;  // a very dense stocking wets the cell many times over
    sim->SetSHPparams(c);
    EXPECT_EQ(sim->SHPparams().SHP_no_cells, 1);
}
