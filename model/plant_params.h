#pragma once
// Species parameters of a plant, the built-in species lists and their default parameter sets.
//
// Default sets, as a newly created plant of that kind and type holds them:
//
//   const TPlantParams& DefaultPlantParams(int plantKind, int plantType);
//   const TPleaf_Params& DefaultLeafParams(int plantKind, int plantType);
//
// plantKind is 0 for the pasture list (plant types 0..16) and 1 for the crop list (0..7); see
// PlantTypeCount. DefaultPlantParams gives the common defaults, then the species set with its
// chain of inheritance, then (for pastures) rho_leaf_0 = rho_leaf_ref, then the values that
// SetParams derives: days2anthesis, days2maturity, dy_maturity and mn_maturity of the annual
// calendar, veg_Tsum and rep_Tsum, and the N entries of fNu_sheath_opt/mx and fNu_root_opt/mx.
// DefaultLeafParams gives the leaf parameters of that species: the pathway's leaf defaults, the
// set's leaf changes, and fN_Pm_mx = fNu_leaf_opt[elN]. Both raise rtl::EArgumentError for a kind
// or type outside the lists.
#include <cstdint>
#include <string>
#include <vector>

#include "model/leaf.h"
#include "model/types.h"

namespace model {

// The most passes of a day's transpiration distribution: each pass hands out what the ones
// before it left, so a few reach the demand, and many more only lengthen the day.
constexpr int kMaxTranspLoops = 100;

struct TPlantParams {
    Single Wsh_0 = 0;              // initial shoot carbon of a perennial, kg/m²
    Single Wr_0 = 0;               // initial root carbon of a perennial
    Single Wr_0_annual = 0;        // smallest root carbon used for root distribution and uptake
    Single fLive_0 = 0;            // initial live share of the shoot
    Single Wr_depth_mx = 0;        // maximum rooting depth, m
    Single Wr_depth_zh = 0;        // depth scale of the root distribution, m
    Single Wr_depth_q = 0;         // shape of the root distribution
    Single Wr_depth_0_annual = 0;  // rooting depth of an annual at the start of growth, m
    Single gam_sheath_sf = 0;      // sheath turnover relative to leaf turnover
    Single gam_Dead2litter = 0;    // dead-to-litter rate per day
    Single gam_Root_ref = 0;       // root turnover per day
    Single rho_shoot_ref = 0;      // shoot share of new growth
    Single rho_leaf_ref = 0;       // leaf share of new shoot growth
    Single rho_leaf_0 = 0;         // leaf share at initialisation
    Single LAI_mn = 0;             // smallest LAI of a monoculture canopy
    Single Yw = 0;                 // growth efficiency of non-protein dry matter
    Single Yp = 0;                 // growth efficiency of protein
    Single m_coeff_ref = 0;        // maintenance respiration coefficient at T_ref
    Single Nup_resp_coeff = 0;     // respiration per unit of nitrate taken up
    Single Nfix_resp_coeff = 0;    // respiration per unit of N fixed
    Single al_Nfix = 0;            // share of the N demand a legume fixes in any case
    Single sigma_ref = 0;          // leaf area per unit leaf carbon at ambient CO2
    Single k_light = 0;            // light extinction coefficient
    Single mu_ref = 0;             // growth multiplier
    Single th_r_coeff = 0;         // refill point between wilting point and field capacity
    Single th_sat_coeff = 0;       // transpiration factor at saturation
    Single transp_comp_coeff = 0;  // transpiration competition coefficient
    int transp_loops = 0;          // passes of the transpiration distribution, 0..kMaxTranspLoops
    bool CutProRata = false;       // cutting takes every cohort pro rata (else leaf first)
    Single NoLeaves = 0;           // live leaves per tiller
    Single Leaf_interval_ref = 0;  // leaf appearance interval at the optimum temperature, days
    Single LAR_Tmn = 0;
    Single LAR_Topt = 0;
    Single LAR_q = 0;
    Single gam_leaf_glfw_0 = 0;
    Single gam_leaf_glfw_mn = 0;
    Single gam_leaf_glfw_q = 0;
    int mn_emergence = 0;
    int dy_emergence = 0;
    int mn_anthesis = 0;
    int dy_anthesis = 0;
    int days2maturity = 0;
    uint16_t dy_maturity = 0;  // derived
    uint16_t mn_maturity = 0;  // derived
    int days2anthesis = 0;     // derived
    bool vernalize = false;
    Single th_fc_frac_germ = 0;
    int vernTcrit = 0;
    int vern_Tsum = 0;
    int verndays_req = 0;
    int days2emergence = 0;
    int Tsum_base = 0;
    int veg2se_Tsum = 0;
    int se2b_Tsum = 0;
    int b2a_Tsum = 0;
    int a2sd_Tsum = 0;
    int sd2m_Tsum = 0;
    int veg_Tsum = 0;  // derived
    int rep_Tsum = 0;  // derived
    int veg2a_Tsum = 0;
    int a2m_Tsum = 0;
    int dy_sow = 0;
    int mn_sow = 0;
    Single fN_ref = 0;  // reference N ratio of the maintenance respiration
    Single T_ref = 0;   // reference temperature of the maintenance respiration, °C
    TElArrayS fNu_leaf_opt{};
    TElArrayS fNu_leaf_mx{};
    Single fNq = 0;
    Single fNu_sheath_sf = 0;
    Single fNu_root_sf = 0;
    TElArrayS fNu_sheath_opt{};
    TElArrayS fNu_sheath_mx{};
    TElArrayS fNu_root_opt{};
    TElArrayS fNu_root_mx{};
    TElArrayS fNu_remob{};
    Single gamNu_dead = 0;
    Single ht_mx = 0;
    Single LAI_ht_h = 0;
    Single Temp_mn_low = 0;
    Single Temp_mn_high = 0;
    Single Temp_mx_low = 0;
    Single Temp_mx_high = 0;
    Single Low_temp_crit_Tsum = 0;
    Single High_temp_crit_Tsum = 0;
    bool Implement_low_temps = false;
    bool Implement_high_temps = false;
    TCSArrayS lam_nu{};
    Single digF_live_GLFw1 = 0;
    Single digF_dead = 0;
    Single digP = 0;
    Single digS = 0;
    Single fS_live = 0;
    Single fS_dead = 0;
    Single GrazePref = 0;
    Single GrazePref_leaf = 0;
    Single GrazePref_live = 0;
    bool operator==(const TPlantParams&) const = default;
};

constexpr int kPlantKindPasture = 0;
constexpr int kPlantKindCrop = 1;

// The most of a plant's dead shoot that falls to litter in a day, however wet the soil, fast the
// set's own rate or heavy the trampling.
constexpr Single kMostDeadToLitterRate = 0.5f;

// Number of entries of a kind's species lists, "System" at index 0 included: 17 pastures, 8 crops.
int PlantTypeCount(int plantKind);

const TPlantParams& DefaultPlantParams(int plantKind, int plantType);
const TPleaf_Params& DefaultLeafParams(int plantKind, int plantType);

// Whether the kind has a species list holding the type.
bool ValidPlantType(int plantKind, int plantType);
// The short or full names of a kind's species list; only "System" for a kind without a list.
std::vector<std::string> PlantNames(int plantKind, bool fullNames);
// The pathway of a listed species (false for a type outside the lists).
bool PlantTypeIsC3(int plantKind, int plantType);

// What a species set changes: the parameter record, the leaf parameters and the plant's traits.
struct TPlantSetTarget {
    TPlantSetTarget(TPlantParams& p, TPleaf_Params& l) : params(p), leaf(l) {}
    TPlantParams& params;
    TPleaf_Params& leaf;
    bool leafChanged = false;  // the set changed a leaf parameter
    bool Annual = false;
    bool Legume = false;
    int CropKind = 0;
    std::string Notes;
};

// The values every plant starts from before its species set; fields that the species sets or
// the derivations provide are left as they are.
void ApplyCommonPlantDefaults(TPlantParams& params);
// The species set of the type with its chain of inheritance. A crop becomes annual first; a
// pasture's rho_leaf_0 then follows its rho_leaf_ref. A type outside the lists changes nothing.
void ApplySpeciesSet(int plantKind, int plantType, TPlantSetTarget& target);

// Two sets that no plant type selects.
enum class TExtraPlantSet { Ryegrass_P_5_3_x, WhiteClover_5_3_x };
void ApplyExtraPlantSet(TExtraPlantSet set, TPlantSetTarget& target);

// The tree layer's rooting, with its initial root carbon from the tree cover.
void ApplyTreeSet(TPlantParams& params, Single cover);

// The values derived from the others: the annual-pasture calendar laid out in 1901 (an emergence
// or anthesis on 29 February raises rtl::EConvertError, as does any impossible date), the
// thermal-time sums and the N entries of the sheath and root ratios.
void DerivePlantParams(TPlantParams& params);

}  // namespace model
