// Crops: the crop of option 3 on the single paddock, and the two grazing crops of the rotation's
// crop-grazing paddock with their sowing, grazing state and harvest.
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

// Sowing days are compared as day and month, so 29 February simply never comes in a common year.
bool IsDayOfYear(TDateTime today, int day, int month) {
    const rtl::DateParts t = rtl::DecodeDate(today);
    return t.day == day && t.month == month;
}

// The phase at which a crop of the kind is ripe: grain crops at 7, turnip, kale and rape at 4.
int MaturityPhase(int cropKind) {
    // Any other kind gives 0, which the caller takes as never ripe, so such a crop is not
    // harvested by phase.
    return cropKind == 0 ? 7 : (cropKind == 1 || cropKind == 2) ? 4 : 0;
}

}  // namespace

void TQXsim::RunOneDay_Crop() {
    TQXPaddock& pdk = *Paddocks[FSingle_pdk];
    if (IsDayOfYear(FToday, FSP_CropParams.dy_sow, FSP_CropParams.mn_sow))
        pdk.Plant(kCropSlotFirst).DoSowing();
    // The paddock's day runs before the phase is read, so a crop that ripens today is harvested
    // today, down to Residual.
    pdk.RunOneDay();
    const TQXPlant& crop = pdk.Plant(kCropSlotFirst);
    const int ripe = MaturityPhase(crop.CropKind());
    if (ripe != 0 && crop.Phase() == ripe) pdk.Harvest(FSP_CropParams.Residual);
}

void TQXsim::CropGrazingDay() {
    // Cleared ahead of the range check, so yesterday's yield never carries over, even when there
    // is no valid crop-grazing paddock.
    FCropHarvestedToday = false;
    FCropYieldToday = TPlantCropYieldVars{};
    const int P = FCropGrazePdk;
    if (P < 1 || P > kMaxPaddocks) return;
    TQXPaddock& pdk = *Paddocks[P];
    const TCropGrazeParams& c1 = FCropGrazeParams[1];
    const TCropGrazeParams& c2 = FCropGrazeParams[2];
    // Grazing crops 1 and 2 take the plant slots after kCropSlotFirst, which the single-paddock
    // crop uses. Sowing also withdraws the paddock from the cutting allocation.
    auto sow = [&](int c) {
        crop_days_since_sowing[c] = 0;
        pdk.Plant(kCropSlotFirst + c).DoSowing();
        crop_growing[P][c] = true;
        AllocateToCut[P] = false;
        CutAllocateDays[P] = 0;
        pdk.SetCropPdk(true);
        pdk.SetImplement_ps(true, kCropSlotFirst + c);
    };

    if (c1.ImplementGrazeCrop && IsDayOfYear(FToday, c1.dy_sow, c1.mn_sow)) {
        crop_growing[P][2] = false;
        if (crop_grazing[P][1] || crop_grazing[P][2]) {
            crop_grazing[P][1] = crop_grazing[P][2] = false;
            reset_MPgraze = true;
        }
        crop_days_since_sowing[1] = 0;
        pdk.Cut(false, 0);
        // With crop 1 in use, crop 2's own sowing date is ignored: crop 2 follows crop 1's harvest
        // at the end of this method.
        sow(1);
    } else if (!c1.ImplementGrazeCrop && c2.ImplementGrazeCrop && IsDayOfYear(FToday, c2.dy_sow, c2.mn_sow)) {
        if (crop_grazing[P][2]) {
            crop_grazing[P][2] = false;
            reset_MPgraze = true;
        }
        pdk.Cut(false, 0);
        sow(2);
    }

    // Read once, after any cut for sowing, so both loops below judge the same mass.
    const Single mass = PdkMass(P);
    RArray<bool, 1, kGrazeCrops> harvest{};
    for (int c = 1; c <= kGrazeCrops; ++c) {
        if (!crop_growing[P][c]) continue;
        // A crop sown above counts its sowing day as day 1, so with days2graze at 90 it can be
        // grazed 89 days after sowing.
        ++crop_days_since_sowing[c];
        const TCropGrazeParams& g = FCropGrazeParams[c];
        const TQXPlant& plant = pdk.Plant(kCropSlotFirst + c);
        bool& grazing = crop_grazing[P][c];
        // Two thresholds keep the state steady: with the defaults, grazing starts above 0.135 and
        // lasts until mass falls to 0.09, so at 0.10 a crop being grazed stays grazed but an
        // ungrazed one does not start.
        if (plant.CropKind() == 0) {
            if (g.Include_graze && plant.Phase() < 3) {
                if (grazing) {
                    if (mass <= g.Wcrop_moveon) {
                        grazing = false;
                        reset_MPgraze = true;
                        harvest[c] = true;
                    }
                } else {
                    grazing = mass > g.Wcrop_graze;
                }
            }
        } else if (grazing) {
            if (mass <= g.Wcrop_res_brassica) {
                grazing = false;
                reset_MPgraze = true;
                harvest[c] = true;
            }
        } else {
            // This start depends on days alone; mass only decides the end.
            grazing = crop_days_since_sowing[c] >= g.days2graze;
        }
    }

    bool crop1Harvested = false;
    for (int c = 1; c <= kGrazeCrops; ++c) {
        if (!crop_growing[P][c]) continue;
        const TCropGrazeParams& g = FCropGrazeParams[c];
        const TQXPlant& plant = pdk.Plant(kCropSlotFirst + c);
        bool& grazing = crop_grazing[P][c];
        const int phase = plant.Phase();
        if (phase >= 3) {
            if (g.Harvest_option == 0) {
                // Under option 0 a crop not being grazed by phase 3 is harvested at once, while
                // one being grazed carries on until its mass is down to Wcrop_moveon.
                grazing = grazing && mass > g.Wcrop_moveon;
                harvest[c] = !grazing;
                reset_MPgraze = harvest[c];
            } else {
                if (grazing) {
                    grazing = false;
                    reset_MPgraze = true;
                }
                // The match is exact, and -1 can never equal a phase, so an unlisted option brings
                // no harvest from phase 3 on.
                const int at = g.Harvest_option == 1   ? 4
                               : g.Harvest_option == 2 ? 6
                               : g.Harvest_option == 3 ? 7
                                                       : -1;
                harvest[c] = phase == at;
            }
        }
        if (harvest[c] && grazing) {
            grazing = false;
            reset_MPgraze = true;
        }
        if (!harvest[c]) continue;
        // Taken before Harvest from the phase already read. Only a crop of kind 0 at phase 7
        // records a yield; one harvested at phase 4 or 6 leaves it zero.
        const bool grainRipe = plant.CropKind() == 0 && phase == 7;
        pdk.Harvest(0);
        if (grainRipe) {
            FCropYieldToday = pdk.CropYield();
            FCropHarvestedToday = true;
        }
        crop_growing[P][c] = false;
        pdk.SetImplement_ps(false, kCropSlotFirst + c);
        pdk.SetCropPdk(false);
        if (c == 1) crop1Harvested = true;
    }
    // Sown after the loop, so the new crop is not tested for harvest today and crop 1's clearing
    // of the crop-paddock flag cannot undo the sowing. Its day count first rises tomorrow.
    if (crop1Harvested && c2.ImplementGrazeCrop) sow(2);
}

}  // namespace model
