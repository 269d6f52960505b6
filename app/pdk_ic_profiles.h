#pragma once
// Where each stored layer profile of a paddock initial-conditions file sits: a wrapper of its own,
// one list per organic pool and element or per patch class and species.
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

}  // namespace app
