#pragma once
// Where each stored layer profile of a paddock initial-conditions file sits: a wrapper of its own,
// one list per organic pool and element or per patch class and species; and what every value of
// the file may hold.
#include <span>
#include <string>

#include "model/sim.h"
#include "model/types.h"

namespace app {

struct TPdkICOrgProfile {
    const char* wrapper;
    const char* list;
    model::TOMPool pool;
    model::TElement el;
};
inline constexpr TPdkICOrgProfile kPdkICOrgProfiles[] = {
    {"fast_el_C", "WOrg_0_C", model::Fast, model::elC},
    {"fast_el_N", "WOrg_0_N", model::Fast, model::elN},
    {"slow_el_C", "WOrg_1_C", model::Slow, model::elC},
    {"slow_el_N", "WOrg_1_N", model::Slow, model::elN},
    {"inert_el_C", "WOrg_2_C", model::Inert, model::elC},
    {"inert_el_N", "WOrg_2_N", model::Inert, model::elN},
};

struct TPdkICInorgProfile {
    const char* wrapper;
    const char* list;
    int patch;
    model::TChemSpecies species;
};
inline constexpr TPdkICInorgProfile kPdkICInorgProfiles[] = {
    {"patch_av_csNO3", "WInorg_0_csNO3", 0, model::csNO3},
    {"patch_av_csNH4", "WInorg_0_csNH4", 0, model::csNH4},
    {"patch_b_csNO3", "WInorg_1_csNO3", 1, model::csNO3},
    {"patch_b_csNH4", "WInorg_1_csNH4", 1, model::csNH4},
    {"patch_p_csNO3", "WInorg_2_csNO3", 2, model::csNO3},
    {"patch_p_csNH4", "WInorg_2_csNH4", 2, model::csNH4},
};

// How many values an element holds in a set of n stored layers.
enum class TPdkICCount {
    One,            // a single value, not a list
    Elements,       // one per element: C, N, P, S, K
    Layers,         // layers 1..n
    EntryAndLayers  // entry 0 (which no layer reads) and then layers 1..n
};

// The heaviest pool a layer, the litter or the dung can hold, kg/m²: above the carbon of a metre
// of pure organic soil, let alone of one layer, and above any mineral nutrient a soil holds.
inline constexpr double kPdkICMaxMass = 1000;

// Every element of the file with its domain: a value outside lo..hi (or not a number) is refused.
struct TPdkICValue {
    const char* part;     // "WaterVars_IC", "NuVars_IC", or "" for an element of qxPdkVars_IC itself
    const char* wrapper;  // the element the value's own element sits in, or nullptr
    const char* name;
    TPdkICCount count;
    double lo, hi;
    // The domain as a refusal states it, built from the numbers: what the value is, then "lo to
    // hi" and the unit ("a depth of water," and "m": "a depth of water, 0 to 1 m").
    const char* what;
    const char* unit;
    // Where the values go: one of the two, the other null.
    std::span<int> (*integers)(model::TPdkVars_IC&);
    std::span<float> (*singles)(model::TPdkVars_IC&);
};

// Every element the reader takes, NoLayers_stored first; all of them must be present.
std::span<const TPdkICValue> PdkICValues();

// How many values the element holds in a set of `layers` stored layers.
int PdkICValueCount(TPdkICCount count, int layers);

// "lo to hi" and the unit, as a refusal and README state the domain.
std::string PdkICRange(const TPdkICValue& v);
// The whole domain as a refusal states it: "a depth of water, 0 to 1 m".
std::string PdkICDomain(const TPdkICValue& v);

}  // namespace app
