#pragma once
// A second, independent transcription of the grazing decisions: the paddock order of the
// rotation, the rotation rules by time and by pasture mass, and the single-paddock stocking
// decisions, typed from their description without reading the model's source. Masses are shoot
// carbon in kg C/m², indexed by paddock 1..30.
#include "model/sim.h"

namespace reference {

using model::Single;
using PdkMasses = model::RArray<Single, 1, model::kMaxPaddocks>;
using PdkOrder = model::RArray<int, 1, model::kMaxPaddocks>;

// Implemented paddocks by descending mass, a paddock allocated to cutting counting with its mass
// negated; equal keys keep paddock order; the remaining entries 0.
PdkOrder SortPdkOrder(const PdkMasses& mass, const model::TPdkArrayB& implemented,
                      const model::TPdkArrayB& allocatedToCut);

struct RotationIn {
    int simDay = 0;
    int cur = 1;
    int daysOnPdk = 0;
    bool reset = false;
    bool changePhase = false;
    int holdingPdk = 1;
    PdkMasses mass{};
    PdkOrder order{};
    model::TPdkArrayB implemented{};
};

struct RotationOut {
    int cur = 1;
    int daysOnPdk = 0;
    bool moved = false;     // the move branch ran
    bool released = false;  // the paddock left is released (mass rule)
};

// Rotation by pasture mass (no crop paddock).
RotationOut MPgrazeWt(const RotationIn& in, const model::TMP_GrazeParams_Wt& p);
// Rotation by fixed time (no crop paddock).
RotationOut MPgrazeFixedTime(const RotationIn& in, const model::TMP_GrazeParams_FixedTime& p);

// Variable set stocking on a decision day: density and animal number.
struct VssOut {
    Single SD = 0;
    int N = 0;
    bool numberChanged = false;
};
VssOut VssDensity(Single mass, Single digTot, Single MEintakeMature_req, Single area,
                  const model::TSP_GrazeParams_VSS& p, int previousN);

// Whether today is a decision day of variable set stocking.
bool VssDecisionDay(int simDay, int simMonth, bool lastDayOfMonth, const model::TSP_GrazeParams_VSS& p);

// Set stocking with optional destocking: whether the animals are on after today's rule.
bool SetStockingOn(bool onBefore, Single mass, const model::TSP_GrazeParams_SS& p);

// What one animal system returns to the soil of a paddock: `share` of the system's animals at its
// stocking density SD, less the nutrients removed from the farm.
model::TNuAnimalInputs ReturnExcreta(Single share, Single SD, const model::TAnimalOutputs& out,
                                     Single nuRemoved, Single urineArea, int urineEvents);

// Whether a single paddock under cutting (option 0) is cut today.
bool SPCutDay(const model::TSP_CutParams& p, model::TDateTime today);

// Cutting by mass and days in the rotation, for one paddock that may be cut and has no crop.
struct RotationCutIn {
    bool allowed = false;      // cutting on, and today inside the window when one applies
    bool grazedToday = false;  // the paddock a non-empty mob grazes today
    Single mass = 0;
    bool allocated = false;
    int allocatedDays = 0;  // already counted for today
};
struct RotationCutOut {
    bool allocated = false;
    int allocatedDays = 0;
    bool cut = false;
};
RotationCutOut RotationCut(const RotationCutIn& in, const model::TMP_CutParams& p);

}  // namespace reference
