/*
 * Builds the default parameters of a plant type from data tables. A species is a short list of
 * changes on top of a base set, and ApplySet works through the chain from its root down, so the
 * more specific value wins. A full default needs a fixed order: the pathway's reference values,
 * the common defaults, the species chain, then DerivePlantParams, which computes from the final
 * values. CachedDefaultSet runs that order once and hands out references, while the Apply
 * functions run single steps on a caller's target. The type number is the row index in the species
 * tables, which also hold the names and the C3 flag.
 */
#include "model/plant_params.h"

#include <array>
#include <type_traits>
#include <vector>

#include "model/routines.h"
#include "platform/rtl/dates.h"

namespace model {

namespace {

using P = TPlantParams;
using L = TPleaf_Params;

// One change a parameter set makes: a parameter, an entry of a per-element or per-species
// parameter, a leaf parameter, or one of the plant's traits.
struct Change {
    // Kind says which member pointer and which value field of the record are meant; the others
    // stay null or zero. A new kind needs its own case in Apply, because the switch there has no
    // default and would pass over it silently.
    enum class Kind {
        Single,
        Integer,
        Boolean,
        Element,
        Species,
        Leaf,
        LeafNFromRef,
        Annual,
        Legume,
        CropKind,
        Notes
    };
    // A default Change is not usable: its kind is Single but its pointer is null, and Apply would
    // write through it. The builder functions below set the kind together with the matching
    // pointer, so tables should use those.
    Kind kind = Kind::Single;
    Single P::*single = nullptr;
    int P::*integer = nullptr;
    bool P::*boolean = nullptr;
    TElArrayS P::*elements = nullptr;
    TCSArrayS P::*species = nullptr;
    Single L::*leaf = nullptr;
    // Holds a TElement for Element changes and a TChemSpecies for Species changes. The two
    // numberings are unrelated, so the number means something only together with kind.
    int index = 0;
    Single f = 0;
    int i = 0;
    bool b = false;
    const char* text = nullptr;
};

// The value types are checked so that every Single literal of the tables is written as a float
// literal and no double rounds on its way in.
template <class V>
Change Set(Single P::*m, V v) {
    // The value is a template parameter so that its type is the one written in the table. A plain
    // Single parameter would convert the double 0.045 without a word; here 0.045f compiles and
    // 0.045 does not.
    static_assert(std::is_same_v<V, float>, "write Single values as float literals");
    Change c;
    c.kind = Change::Kind::Single;
    c.single = m;
    c.f = v;
    return c;
}
template <class V>
Change Set(int P::*m, V v) {
    // The overload is picked by the type of the member, so an integer parameter such as
    // transp_loops takes 3, and writing 3.0f stops the build here instead of being truncated.
    static_assert(std::is_same_v<V, int>, "write Integer values as integer literals");
    Change c;
    c.kind = Change::Kind::Integer;
    c.integer = m;
    c.i = v;
    return c;
}
// No type check on this one: an integer given for a boolean parameter converts silently, so write
// true or false.
Change Set(bool P::*m, bool v) {
    Change c;
    c.kind = Change::Kind::Boolean;
    c.boolean = m;
    c.b = v;
    return c;
}
// The element is a typed argument, not an int, so a chemical species cannot be passed for a
// per-element array by mistake. The overload for TCSArrayS mirrors this the other way round.
template <class V>
Change Set(TElArrayS P::*m, TElement el, V v) {
    static_assert(std::is_same_v<V, float>, "write Single values as float literals");
    Change c;
    c.kind = Change::Kind::Element;
    c.elements = m;
    c.index = el;
    c.f = v;
    return c;
}
template <class V>
Change Set(TCSArrayS P::*m, TChemSpecies s, V v) {
    static_assert(std::is_same_v<V, float>, "write Single values as float literals");
    Change c;
    c.kind = Change::Kind::Species;
    c.species = m;
    c.index = s;
    c.f = v;
    return c;
}
// Changes a leaf parameter, which lives in a record separate from the plant's. Such a change also
// raises leafChanged in the target when it is applied.
template <class V>
Change Leaf(Single L::*m, V v) {
    static_assert(std::is_same_v<V, float>, "write Single values as float literals");
    Change c;
    c.kind = Change::Kind::Leaf;
    c.leaf = m;
    c.f = v;
    return c;
}
// The optimum leaf N ratio follows the pathway's reference ratio.
Change LeafNOptFromRef() {
    Change c;
    c.kind = Change::Kind::LeafNFromRef;
    return c;
}
Change Annual(bool v) {
    Change c;
    c.kind = Change::Kind::Annual;
    c.b = v;
    return c;
}
Change Legume(bool v) {
    Change c;
    c.kind = Change::Kind::Legume;
    c.b = v;
    return c;
}
Change CropKind(int v) {
    Change c;
    c.kind = Change::Kind::CropKind;
    c.i = v;
    return c;
}
Change Notes(const char* v) {
    Change c;
    c.kind = Change::Kind::Notes;
    c.text = v;
    return c;
}

// The values are positions in the SpeciesSets array, so the order here and the order of the rows
// there must be the same. sSetCount stays last because it sizes the array, and sNone marks the
// root of a chain and must never be used as an index.
enum SetId : int {
    sNone = -1,
    sGenericC3,
    sGenericC4,
    sC3Legume,
    sNativeC3,
    sNativeC4,
    sNativeC4LQ,
    sPerennialRyegrass,
    sAnnualRyegrass,
    sPhalaris,
    sTallFescue,
    sWhiteClover,
    sSubClover,
    sKikuyu,
    sRhodes,
    sPlantain,
    sChicory,
    sWinterWheat,
    sSpringWheat,
    sBarley,
    sMaize,
    sTurnip,
    sKale,
    sRape,
    sRyegrass_P_5_3_x,
    sWhiteClover_5_3_x,
    sSetCount
};

// One link of an inheritance chain. Only the differences from the base are listed, so editing a
// set also moves the sets built on it: a new value in sWinterWheat reaches wheat, barley, maize,
// turnip, kale and rape unless one of them overrides it.
struct SpeciesSet {
    SetId id;
    // Chains must end at sNone, or ApplySet would recurse without end. Naming only sets that stand
    // earlier in the enum, as the present rows do, rules out a cycle.
    SetId base;
    std::vector<Change> changes;
};

// Values shared by both plant kinds, applied before a species chain, which may override them:
// rho_shoot_ref is 0.75 here and becomes 0.7 for generic C4 and 0.85 for kale. Parameters that
// differ by pathway, such as NoLeaves and the rooting depth, are left out and come from sGenericC3
// or sGenericC4, where the chains end. Leaf parameters must not be listed, because
// ApplyCommonPlantDefaults throws its leaf record away.
const std::vector<Change>& CommonDefaults() {
    static const std::vector<Change> changes = {
        Set(&P::Wsh_0, 0.045f),
        Set(&P::Wr_0, 0.045f),
        Set(&P::Wr_0_annual, 0.0045f),
        Set(&P::fLive_0, 0.9f),
        Set(&P::Wr_depth_0_annual, 0.1f),
        Set(&P::rho_shoot_ref, 0.75f),
        Set(&P::LAI_mn, 0.5f),
        Set(&P::Yw, 0.85f),
        Set(&P::Yp, 0.55f),
        Set(&P::m_coeff_ref, 0.025f),
        Set(&P::Nup_resp_coeff, 0.6f),
        Set(&P::Nfix_resp_coeff, 6.0f),
        Set(&P::al_Nfix, 0.1f),
        Set(&P::sigma_ref, 44.44444f),
        Set(&P::k_light, 0.5f),
        Set(&P::mu_ref, 1.0f),
        Set(&P::th_r_coeff, 0.8f),
        Set(&P::th_sat_coeff, 0.5f),
        Set(&P::transp_comp_coeff, 0.8f),
        Set(&P::transp_loops, 3),
        Set(&P::CutProRata, true),
        Set(&P::gam_leaf_glfw_0, 1.0f),
        Set(&P::gam_leaf_glfw_mn, 0.5f),
        Set(&P::gam_leaf_glfw_q, 2.0f),
        Set(&P::mn_emergence, 4),
        Set(&P::dy_emergence, 1),
        Set(&P::mn_anthesis, 12),
        Set(&P::dy_anthesis, 1),
        Set(&P::days2maturity, 45),
        Set(&P::fNu_leaf_opt, elC, 1.0f),
        Set(&P::fNu_leaf_mx, elC, 1.0f),
        Set(&P::fNq, 8.0f),
        Set(&P::fNu_sheath_sf, 0.5f),
        Set(&P::fNu_root_sf, 0.5f),
        Set(&P::fNu_sheath_opt, elC, 1.0f),
        Set(&P::fNu_sheath_mx, elC, 1.0f),
        Set(&P::fNu_root_opt, elC, 1.0f),
        Set(&P::fNu_root_mx, elC, 1.0f),
        Set(&P::fNu_remob, elC, 0.0f),
        Set(&P::fNu_remob, elN, 0.5f),
        Set(&P::fNu_remob, elP, 0.5f),
        Set(&P::fNu_remob, elS, 0.2f),
        Set(&P::fNu_remob, elK, 0.5f),
        Set(&P::gamNu_dead, 0.005f),
        Set(&P::ht_mx, 50.0f),
        Set(&P::LAI_ht_h, 2.0f),
        Set(&P::lam_nu, csNO3, 0.0004444444f),
        Set(&P::lam_nu, csNH4, 0.0004444444f),
        Set(&P::lam_nu, csPO4, 0.0004444444f),
        Set(&P::lam_nu, csSO4, 0.0004444444f),
        Set(&P::lam_nu, csK, 0.0004444444f),
        Set(&P::digP, 0.85f),
        Set(&P::digS, 0.85f),
        Set(&P::fS_live, 0.25f),
        Set(&P::fS_dead, 0.15f),
        Set(&P::GrazePref, 1.0f),
        Set(&P::GrazePref_leaf, 1.2f),
        Set(&P::GrazePref_live, 1.0f),
    };
    return changes;
}

// Rows are found by position and the id field is not checked, so a new set goes at the same place
// here and in SetId. A row forgotten at the end still compiles: its base would be zero, which is
// sGenericC3, and its change list empty, so it would behave as generic C3. Tracing Wr_depth_mx for
// sSubClover gives 0.5 from sGenericC3, nothing from sC3Legume, 0.4 from sWhiteClover and finally
// 0.5 from its own row.
const std::array<SpeciesSet, sSetCount>& SpeciesSets() {
    // Within a row the changes run in the order written, so a later entry for the same parameter
    // wins. Being a local static, the table is built on first use and is ready even for a caller
    // that runs during static initialisation.
    static const std::array<SpeciesSet, sSetCount> sets = {{
        {sGenericC3,
         sNone,
         {Set(&P::NoLeaves, 3.0f),
          Set(&P::Leaf_interval_ref, 8.0f),
          Set(&P::LAR_q, 2.0f),
          Set(&P::LAR_Tmn, 3.0f),
          Set(&P::LAR_Topt, 20.0f),
          Set(&P::Wr_depth_mx, 0.5f),
          Set(&P::Wr_depth_zh, 0.15f),
          Set(&P::Wr_depth_q, 3.0f),
          Set(&P::rho_leaf_ref, 0.7f),
          Set(&P::gam_sheath_sf, 0.8f),
          Set(&P::gam_Dead2litter, 0.1f),
          Set(&P::gam_Root_ref, 0.02f),
          LeafNOptFromRef(),
          Set(&P::fNu_leaf_opt, elP, 0.008888889f),
          Set(&P::fNu_leaf_opt, elS, 0.008888889f),
          Set(&P::fNu_leaf_opt, elK, 0.02222222f),
          Set(&P::fNu_leaf_mx, elN, 0.1111111f),
          Set(&P::fNu_leaf_mx, elP, 0.01111111f),
          Set(&P::fNu_leaf_mx, elS, 0.01111111f),
          Set(&P::fNu_leaf_mx, elK, 0.02666667f),
          Set(&P::digF_live_GLFw1, 0.65f),
          Set(&P::digF_dead, 0.4f),
          Set(&P::Temp_mn_low, 0.0f),
          Set(&P::Temp_mn_high, 5.0f),
          Set(&P::Low_temp_crit_Tsum, 100.0f),
          Set(&P::Implement_low_temps, false),
          Set(&P::Temp_mx_low, 30.0f),
          Set(&P::Temp_mx_high, 35.0f),
          Set(&P::High_temp_crit_Tsum, 100.0f),
          Set(&P::Implement_high_temps, false)}},
        {sGenericC4,
         sNone,
         {Set(&P::NoLeaves, 5.0f),
          Set(&P::Leaf_interval_ref, 10.0f),
          Set(&P::LAR_q, 2.0f),
          Set(&P::LAR_Tmn, 10.0f),
          Set(&P::LAR_Topt, 25.0f),
          Set(&P::Wr_depth_mx, 1.0f),
          Set(&P::Wr_depth_zh, 0.25f),
          Set(&P::Wr_depth_q, 3.0f),
          Set(&P::rho_shoot_ref, 0.7f),
          Set(&P::rho_leaf_ref, 0.6f),
          Set(&P::gam_sheath_sf, 0.8f),
          Set(&P::gam_Dead2litter, 0.1f),
          Set(&P::gam_Root_ref, 0.02f),
          LeafNOptFromRef(),
          Set(&P::fNu_leaf_opt, elP, 0.006666667f),
          Set(&P::fNu_leaf_opt, elS, 0.006666667f),
          Set(&P::fNu_leaf_opt, elK, 0.02222222f),
          Set(&P::fNu_leaf_mx, elN, 0.08888889f),
          Set(&P::fNu_leaf_mx, elP, 0.008888889f),
          Set(&P::fNu_leaf_mx, elS, 0.008888889f),
          Set(&P::fNu_leaf_mx, elK, 0.02666667f),
          Set(&P::digF_live_GLFw1, 0.6f),
          Set(&P::digF_dead, 0.3f),
          Set(&P::Temp_mn_low, 3.0f),
          Set(&P::Temp_mn_high, 7.0f),
          Set(&P::Low_temp_crit_Tsum, 100.0f),
          Set(&P::Implement_low_temps, true),
          Set(&P::Temp_mx_low, 35.0f),
          Set(&P::Temp_mx_high, 38.0f),
          Set(&P::High_temp_crit_Tsum, 100.0f),
          Set(&P::Implement_high_temps, false)}},
        {sC3Legume,
         sGenericC3,
         {Legume(true), Set(&P::k_light, 0.7f), Set(&P::fNu_leaf_opt, elN, 0.1f), Set(&P::digF_dead, 0.5f),
          Set(&P::lam_nu, csNO3, 0.0002222222f), Set(&P::lam_nu, csNH4, 0.0002222222f),
          Set(&P::GrazePref, 1.5f), Set(&P::GrazePref_leaf, 1.5f)}},
        {sNativeC3,
         sGenericC3,
         {Set(&P::NoLeaves, 4.0f),
          Set(&P::GrazePref_live, 2.0f),
          Set(&P::rho_shoot_ref, 0.7f),
          Set(&P::rho_leaf_ref, 0.3f),
          Set(&P::fNu_leaf_opt, elN, 0.04888889f),
          Set(&P::fNu_leaf_opt, elP, 0.004444445f),
          Set(&P::fNu_leaf_opt, elS, 0.004444445f),
          Set(&P::fNu_leaf_opt, elK, 0.01111111f),
          Set(&P::fNu_leaf_mx, elN, 0.05555556f),
          Set(&P::fNu_leaf_mx, elP, 0.005555556f),
          Set(&P::fNu_leaf_mx, elS, 0.005555556f),
          Set(&P::fNu_leaf_mx, elK, 0.01333333f),
          Set(&P::digF_live_GLFw1, 0.55f),
          Set(&P::digF_dead, 0.2f),
          Set(&P::sigma_ref, 35.55556f),
          Set(&P::Leaf_interval_ref, 20.0f),
          Set(&P::Wr_depth_mx, 1.0f),
          Set(&P::Wr_depth_zh, 0.2f),
          Set(&P::Wr_depth_q, 3.0f),
          Set(&P::gam_Dead2litter, 0.01f),
          Set(&P::gam_Root_ref, 0.01f),
          Set(&P::transp_comp_coeff, 0.5f),
          Leaf(&L::T_Pm_opt_amb, 25.0f)}},
        {sNativeC4,
         sGenericC4,
         {Set(&P::NoLeaves, 4.0f),
          Set(&P::GrazePref_live, 2.0f),
          Set(&P::rho_leaf_ref, 0.3f),
          Set(&P::fNu_leaf_opt, elN, 0.04444445f),
          Set(&P::fNu_leaf_opt, elP, 0.004444445f),
          Set(&P::fNu_leaf_opt, elS, 0.004444445f),
          Set(&P::fNu_leaf_opt, elK, 0.01111111f),
          Set(&P::fNu_leaf_mx, elN, 0.05111111f),
          Set(&P::fNu_leaf_mx, elP, 0.005555556f),
          Set(&P::fNu_leaf_mx, elS, 0.005555556f),
          Set(&P::fNu_leaf_mx, elK, 0.01333333f),
          Set(&P::digF_live_GLFw1, 0.55f),
          Set(&P::digF_dead, 0.2f),
          Set(&P::sigma_ref, 35.55556f),
          Set(&P::Wr_depth_mx, 1.0f),
          Set(&P::Wr_depth_zh, 0.2f),
          Set(&P::Wr_depth_q, 3.0f),
          Set(&P::Leaf_interval_ref, 20.0f),
          Set(&P::gam_Dead2litter, 0.01f),
          Set(&P::gam_Root_ref, 0.01f),
          Set(&P::transp_comp_coeff, 0.5f)}},
        {sNativeC4LQ,
         sNativeC4,
         {Set(&P::fNu_leaf_opt, elN, 0.04f), Set(&P::fNu_leaf_mx, elN, 0.04444445f),
          Set(&P::digF_live_GLFw1, 0.45f), Set(&P::sigma_ref, 33.33333f), Set(&P::gam_Dead2litter, 0.005f),
          Set(&P::rho_leaf_ref, 0.2f), Set(&P::fNu_sheath_sf, 0.3f), Set(&P::GrazePref, 0.5f)}},
        {sPerennialRyegrass,
         sGenericC3,
         {Set(&P::digF_live_GLFw1, 0.75f), Set(&P::digF_dead, 0.45f), Set(&P::Wr_depth_mx, 0.4f),
          Set(&P::Wr_depth_zh, 0.15f)}},
        {sAnnualRyegrass, sPerennialRyegrass, {Annual(true)}},
        {sPhalaris,
         sGenericC3,
         {Set(&P::rho_leaf_ref, 0.65f), Set(&P::NoLeaves, 4.0f), Set(&P::gam_Dead2litter, 0.02f),
          Set(&P::Leaf_interval_ref, 10.0f), Set(&P::fNu_leaf_opt, elN, 0.08444444f),
          Set(&P::fNu_leaf_mx, elN, 0.1f), Set(&P::Wr_depth_mx, 1.2f), Set(&P::Wr_depth_zh, 0.3f),
          Set(&P::Implement_high_temps, true), Set(&P::digF_live_GLFw1, 0.6f),
          Leaf(&L::T_Pm_opt_amb, 25.0f)}},
        {sTallFescue,
         sGenericC3,
         {Set(&P::fNu_leaf_opt, elN, 0.07777778f), Set(&P::fNu_leaf_mx, elN, 0.1f),
          Set(&P::Wr_depth_mx, 1.2f), Set(&P::Wr_depth_zh, 0.4f)}},
        {sWhiteClover,
         sC3Legume,
         {Set(&P::digF_live_GLFw1, 0.75f), Set(&P::digF_dead, 0.55f), Set(&P::rho_shoot_ref, 0.7f),
          Set(&P::Wr_depth_mx, 0.4f), Set(&P::Wr_depth_zh, 0.15f), Set(&P::ht_mx, 20.0f)}},
        {sSubClover,
         sWhiteClover,
         {Annual(true), Set(&P::Wr_depth_mx, 0.5f), Set(&P::Wr_depth_zh, 0.15f), Set(&P::days2maturity, 30)}},
        {sKikuyu,
         sGenericC4,
         {Set(&P::fNu_leaf_opt, elN, 0.06666667f), Set(&P::fNu_leaf_mx, elN, 0.07777778f),
          Set(&P::rho_leaf_ref, 0.45f), Set(&P::ht_mx, 40.0f), Set(&P::Wr_depth_mx, 1.2f),
          Set(&P::Wr_depth_zh, 0.3f), Leaf(&L::T_Pm_mn, 10.0f), Leaf(&L::T_Pm_opt_amb, 32.0f)}},
        {sRhodes,
         sGenericC4,
         {Set(&P::fNu_leaf_opt, elN, 0.06222222f), Set(&P::fNu_leaf_mx, elN, 0.07777778f),
          Set(&P::rho_leaf_ref, 0.4f), Set(&P::sigma_ref, 40.0f), Set(&P::Leaf_interval_ref, 15.0f),
          Set(&P::gam_Dead2litter, 0.02f), Set(&P::ht_mx, 60.0f), Set(&P::Wr_depth_mx, 1.5f),
          Set(&P::Wr_depth_zh, 0.4f)}},
        {sPlantain,
         sGenericC3,
         {Set(&P::rho_shoot_ref, 0.83f),
          Set(&P::rho_leaf_ref, 0.66f),
          Set(&P::sigma_ref, 42.22222f),
          Set(&P::NoLeaves, 6.0f),
          Set(&P::fNu_leaf_opt, elN, 0.05333333f),
          Set(&P::fNu_leaf_mx, elN, 0.07333333f),
          Set(&P::fNu_sheath_sf, 0.63f),
          Set(&P::fNu_root_sf, 0.85f),
          Set(&P::ht_mx, 55.0f),
          Set(&P::LAI_ht_h, 5.0f),
          Set(&P::Leaf_interval_ref, 4.0f),
          Set(&P::LAR_Tmn, 5.0f),
          Set(&P::LAR_Topt, 23.0f),
          Set(&P::LAR_q, 1.2f),
          Set(&P::Wr_depth_mx, 0.7f),
          Set(&P::Wr_depth_zh, 0.15f),
          Set(&P::Wr_depth_q, 4.0f),
          Set(&P::k_light, 0.6f),
          Set(&P::GrazePref, 1.3f),
          Set(&P::GrazePref_leaf, 1.1f),
          Leaf(&L::Pm_ref, 24.0f),
          Leaf(&L::T_Pm_mn, 5.0f),
          Leaf(&L::T_Pm_opt_amb, 24.0f),
          Leaf(&L::q_Pm, 0.5f),
          Notes("Plantain parameters adapted from published plantain growth studies.")}},
        {sChicory,
         sGenericC3,
         {Set(&P::rho_shoot_ref, 0.85f),
          Set(&P::rho_leaf_ref, 0.8f),
          Set(&P::sigma_ref, 53.33333f),
          Set(&P::NoLeaves, 15.0f),
          Set(&P::fNu_leaf_opt, elN, 0.08222222f),
          Set(&P::fNu_leaf_mx, elN, 0.1111111f),
          Set(&P::fNu_sheath_sf, 0.6f),
          Set(&P::fNu_root_sf, 0.45f),
          Set(&P::ht_mx, 40.0f),
          Set(&P::LAI_ht_h, 10.0f),
          Set(&P::Leaf_interval_ref, 4.0f),
          Set(&P::LAR_Tmn, 5.0f),
          Set(&P::LAR_Topt, 24.0f),
          Set(&P::LAR_q, 2.0f),
          Set(&P::Wr_depth_mx, 0.5f),
          Set(&P::Wr_depth_zh, 0.1f),
          Set(&P::Wr_depth_q, 2.0f),
          Set(&P::k_light, 0.66f),
          Set(&P::GrazePref, 1.0f),
          Set(&P::GrazePref_leaf, 1.2f),
          Set(&P::Temp_mn_low, 6.0f),
          Set(&P::Temp_mn_high, 9.0f),
          Set(&P::Low_temp_crit_Tsum, 50.0f),
          Set(&P::Implement_low_temps, true),
          Leaf(&L::Pm_ref, 21.0f),
          Leaf(&L::T_Pm_mn, 5.0f),
          Leaf(&L::T_Pm_opt_amb, 27.0f),
          Leaf(&L::q_Pm, 0.4f),
          Notes("Chicory parameters adapted from published chicory growth studies.")}},
        {sWinterWheat,
         sGenericC3,
         {CropKind(0),
          Set(&P::Leaf_interval_ref, 15.0f),
          Set(&P::Wr_depth_mx, 1.0f),
          Set(&P::Wr_depth_zh, 0.35f),
          Set(&P::Wr_depth_q, 3.0f),
          Set(&P::vernalize, true),
          Set(&P::vernTcrit, 10),
          Set(&P::vern_Tsum, 300),
          Set(&P::verndays_req, 10),
          Set(&P::th_fc_frac_germ, 0.85f),
          Set(&P::days2emergence, 10),
          Set(&P::Tsum_base, 5),
          Set(&P::veg2se_Tsum, 200),
          Set(&P::se2b_Tsum, 100),
          Set(&P::b2a_Tsum, 250),
          Set(&P::a2sd_Tsum, 200),
          Set(&P::sd2m_Tsum, 300),
          Set(&P::mn_sow, 3),
          Set(&P::dy_sow, 15),
          Set(&P::gam_Dead2litter, 0.05f),
          Annual(true)}},
        {sSpringWheat,
         sWinterWheat,
         {Set(&P::mn_sow, 5), Set(&P::dy_sow, 15), Set(&P::vernalize, false), Set(&P::veg2se_Tsum, 500),
          Set(&P::se2b_Tsum, 100), Set(&P::b2a_Tsum, 250), Set(&P::a2sd_Tsum, 200), Set(&P::sd2m_Tsum, 300)}},
        {sBarley, sSpringWheat, {Set(&P::veg2se_Tsum, 400)}},
        {sMaize,
         sSpringWheat,
         {Set(&P::mn_sow, 11), Set(&P::dy_sow, 15), Set(&P::Tsum_base, 6), Set(&P::Implement_low_temps, true),
          Set(&P::veg2se_Tsum, 600), Set(&P::se2b_Tsum, 200), Set(&P::b2a_Tsum, 300), Set(&P::a2sd_Tsum, 200),
          Set(&P::sd2m_Tsum, 200)}},
        {sTurnip,
         sSpringWheat,
         {CropKind(1), Set(&P::mn_sow, 12), Set(&P::dy_sow, 1), Set(&P::veg2a_Tsum, 1500),
          Set(&P::a2m_Tsum, 200)}},
        {sKale,
         sWinterWheat,
         {CropKind(2), Set(&P::rho_shoot_ref, 0.85f), Set(&P::rho_leaf_ref, 0.85f), Set(&P::NoLeaves, 8.0f),
          Set(&P::fNu_leaf_opt, elN, 0.07777778f), Set(&P::fNu_leaf_mx, elN, 0.08888889f),
          Set(&P::fNu_sheath_sf, 0.8f), Set(&P::ht_mx, 100.0f), Set(&P::mn_sow, 1), Set(&P::veg2a_Tsum, 500),
          Set(&P::a2m_Tsum, 700)}},
        {sRape,
         sKale,
         {CropKind(2), Set(&P::fNu_leaf_opt, elN, 0.06666667f), Set(&P::fNu_leaf_mx, elN, 0.07777778f),
          Set(&P::fNu_sheath_sf, 0.4f), Set(&P::veg2a_Tsum, 600), Set(&P::a2m_Tsum, 800)}},
        {sRyegrass_P_5_3_x,
         sPerennialRyegrass,
         {Set(&P::gam_Dead2litter, 0.01f), Set(&P::GrazePref_leaf, 2.0f), Set(&P::LAI_mn, 0.1f)}},
        {sWhiteClover_5_3_x,
         sWhiteClover,
         {Set(&P::gam_Dead2litter, 0.01f), Set(&P::GrazePref_leaf, 2.0f), Set(&P::LAI_mn, 0.1f)}},
    }};
    return sets;
}

// Ties a selectable type to its set. The pathway is stored here and not in the set, since it
// decides the leaf defaults and the reference values before any set is applied.
struct SpeciesEntry {
    const char* name;
    const char* fullName;
    // Independent of the root of the set's chain. Maize is C4 but its chain ends in sGenericC3, so
    // it takes its leaf defaults and fN_ref from the C4 pathway and its generic plant parameters
    // from the C3 set.
    bool c3;
    SetId set;
};

// The row number is the plant type, so inserting or moving a row renumbers the types after it; add
// new ones at the end and raise the array size with them. Row 0 uses the same set as the generic
// C3 row.
const std::array<SpeciesEntry, 17> kPastures = {{
    {"System", "System", true, sGenericC3},
    {"*C3", "Generic C3", true, sGenericC3},
    {"*C3 legume", "Generic C3 legume", true, sC3Legume},
    {"*C4", "Generic C4", false, sGenericC4},
    {"*Native C3", "Native C3", true, sNativeC3},
    {"*Native C4", "Native C4", false, sNativeC4},
    {"*Native C4 LQ", "Native C4 low quality", false, sNativeC4LQ},
    {"*P ryegrass", "Perennial ryegrass", true, sPerennialRyegrass},
    {"*Ann ryegrass", "Annual ryegrass", true, sAnnualRyegrass},
    {"*Phalaris", "Phalaris", true, sPhalaris},
    {"*T fescue", "Tall fescue", true, sTallFescue},
    {"*White clover", "White clover", true, sWhiteClover},
    {"*Sub clover", "Subterranean clover", true, sSubClover},
    {"*Kikuyu", "Kikuyu", false, sKikuyu},
    {"*Rhodes", "Rhodes grass", false, sRhodes},
    {"*Plantain", "Plantain", true, sPlantain},
    {"*Chicory", "Chicory", true, sChicory},
}};

// Numbered separately from the pastures, so a type means nothing without its plant kind. Row 0
// shares the winter wheat set.
const std::array<SpeciesEntry, 8> kCrops = {{
    {"System", "System", true, sWinterWheat},
    {"*Winter wheat", "*Winter wheat", true, sWinterWheat},
    {"*Spring wheat", "*Spring wheat", true, sSpringWheat},
    {"*Barley", "*Barley", true, sBarley},
    {"*Maize", "*Maize", false, sMaize},
    {"*Turnip", "*Turnip", true, sTurnip},
    {"*Kale", "*Kale", true, sKale},
    {"*Rape", "*Rape", true, sRape},
}};

// The one place where kind and type are checked. Both bounds are tested before the cast to size_t,
// which would turn a negative type into a huge index. The result points into the constant tables,
// so nobody owns it, and it is null for an unknown kind or type.
const SpeciesEntry* FindSpecies(int plantKind, int plantType) {
    if (plantKind == kPlantKindPasture && plantType >= 0 && plantType < static_cast<int>(kPastures.size()))
        return &kPastures[static_cast<size_t>(plantType)];
    if (plantKind == kPlantKindCrop && plantType >= 0 && plantType < static_cast<int>(kCrops.size()))
        return &kCrops[static_cast<size_t>(plantType)];
    return nullptr;
}

// Writes one change through to the records the target refers to. It does no checking and derives
// nothing, so values computed from a changed parameter are stale until DerivePlantParams runs.
void Apply(const Change& c, TPlantSetTarget& t) {
    switch (c.kind) {
        case Change::Kind::Single: t.params.*c.single = c.f; break;
        case Change::Kind::Integer: t.params.*c.integer = c.i; break;
        case Change::Kind::Boolean: t.params.*c.boolean = c.b; break;
        case Change::Kind::Element: (t.params.*c.elements)[c.index] = c.f; break;
        case Change::Kind::Species: (t.params.*c.species)[c.index] = c.f; break;
        case Change::Kind::Leaf:
            t.leaf.*c.leaf = c.f;
            // Only raised here, never cleared, so a caller that reuses a target must reset it to
            // learn about the next set.
            t.leafChanged = true;
            break;
        // Read at the moment of applying, so fN_ref must already hold the pathway's value:
        // 0.0888889 for C3 or 0.0666667 for C4. A later change in the chain still wins, as when
        // sC3Legume sets the ratio to 0.1.
        case Change::Kind::LeafNFromRef: t.params.fNu_leaf_opt[elN] = t.params.fN_ref; break;
        case Change::Kind::Annual: t.Annual = c.b; break;
        case Change::Kind::Legume: t.Legume = c.b; break;
        case Change::Kind::CropKind: t.CropKind = c.i; break;
        case Change::Kind::Notes: t.Notes = c.text; break;
    }
}

// The base goes first, so the derived set overwrites it. For sRape the order is sGenericC3,
// sWinterWheat, sKale, sRape: the optimum leaf N ratio goes from fN_ref to 0.07777778 to
// 0.06666667, while mn_sow stays at kale's 1 and dy_sow at winter wheat's 15.
void ApplySet(SetId id, TPlantSetTarget& t) {
    const SpeciesSet& set = SpeciesSets()[static_cast<size_t>(id)];
    if (set.base != sNone) ApplySet(set.base, t);
    for (const Change& c : set.changes) Apply(c, t);
}

struct DefaultSet {
    TPlantParams params;
    TPleaf_Params leaf;
};

// Runs the full sequence for one species. Only the plant and leaf records are kept; the traits,
// notes and leafChanged that the set writes into the local target are dropped, so a caller who
// needs those must apply the set to a target of its own.
DefaultSet BuildDefaultSet(int plantKind, int plantType, const SpeciesEntry& species) {
    DefaultSet d{};
    // A temporary leaf component is made just to read the defaults of its pathway, which keeps
    // those numbers in one place.
    TPleaf leafDefaults(species.c3);
    d.leaf = leafDefaults.Params();
    // Must come before the species set, whose generic root copies fN_ref into the optimum leaf N
    // ratio.
    d.params.fN_ref = species.c3 ? 0.0888889f : 0.0666667f;
    d.params.T_ref = species.c3 ? 20.0f : 25.0f;
    TPlantSetTarget t{d.params, d.leaf};
    ApplyCommonPlantDefaults(d.params);
    ApplySpeciesSet(plantKind, plantType, t);
    // Comes after the set because the sheath and root ratios are products of the final leaf ratios
    // and scale factors.
    DerivePlantParams(d.params);
    // Keeps the leaf record in step with the plant's optimum leaf N ratio, replacing the leaf
    // component's default; for white clover it becomes 0.1.
    d.leaf.fN_Pm_mx = d.params.fNu_leaf_opt[elN];
    return d;
}

// Raises EArgumentError for an unknown kind or type, and does so before the type is used as an
// index. The first valid call builds the tables of both kinds; later calls only look up. The
// references stay valid until the program ends, and callers share them, so a plant that changes
// its parameters needs a copy.
const DefaultSet& CachedDefaultSet(int plantKind, int plantType) {
    if (FindSpecies(plantKind, plantType) == nullptr)
        throw rtl::EArgumentError("No plant type " + std::to_string(plantType) + " of plant kind " +
                                  std::to_string(plantKind));
    // Initialisation of a local static happens once even when several threads arrive together. The
    // index i serves as the plant type, which matches the row order of the species table.
    static const auto pastures = [] {
        std::array<DefaultSet, kPastures.size()> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = BuildDefaultSet(kPlantKindPasture, static_cast<int>(i), kPastures[i]);
        return a;
    }();
    static const auto crops = [] {
        std::array<DefaultSet, kCrops.size()> a{};
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = BuildDefaultSet(kPlantKindCrop, static_cast<int>(i), kCrops[i]);
        return a;
    }();
    return plantKind == kPlantKindPasture ? pastures[static_cast<size_t>(plantType)]
                                          : crops[static_cast<size_t>(plantType)];
}

}  // namespace

// An unknown kind counts as one type, in line with the single "System" name that PlantNames
// returns for it, although ValidPlantType accepts no type of such a kind.
int PlantTypeCount(int plantKind) {
    if (plantKind == kPlantKindPasture) return static_cast<int>(kPastures.size());
    if (plantKind == kPlantKindCrop) return static_cast<int>(kCrops.size());
    return 1;
}

bool ValidPlantType(int plantKind, int plantType) {
    return FindSpecies(plantKind, plantType) != nullptr;
}

// A name's position in the result is its plant type, so a list filled from it can use the selected
// index directly.
std::vector<std::string> PlantNames(int plantKind, bool fullNames) {
    std::vector<std::string> names;
    const int n = PlantTypeCount(plantKind);
    // An unknown kind must leave before the loop: its count is 1, but FindSpecies would return
    // null for it.
    if (plantKind != kPlantKindPasture && plantKind != kPlantKindCrop) return {"System"};
    for (int i = 0; i < n; ++i) {
        const SpeciesEntry* s = FindSpecies(plantKind, i);
        names.emplace_back(fullNames ? s->fullName : s->name);
    }
    return names;
}

// False means either C4 or an unknown type; use ValidPlantType first where the difference matters.
bool PlantTypeIsC3(int plantKind, int plantType) {
    const SpeciesEntry* s = FindSpecies(plantKind, plantType);
    return s != nullptr && s->c3;
}

void ApplyCommonPlantDefaults(TPlantParams& params) {
    // The target needs a leaf record to refer to. The common defaults contain no leaf changes, so
    // this one is never written.
    TPleaf_Params unusedLeaf{};
    TPlantSetTarget t{params, unusedLeaf};
    for (const Change& c : CommonDefaults()) Apply(c, t);
}

// Applies the set on top of what the target holds. It expects the common defaults and fN_ref to be
// in place and leaves the derived values to DerivePlantParams. No set turns Annual or Legume off,
// so a target reused for another species must be reset first. An unknown kind or type leaves the
// target untouched, unlike the cached lookups, which throw.
void ApplySpeciesSet(int plantKind, int plantType, TPlantSetTarget& target) {
    const SpeciesEntry* species = FindSpecies(plantKind, plantType);
    if (species == nullptr) return;
    // Set before the chain runs, so a crop set could still override it; none does at present.
    if (plantKind == kPlantKindCrop) target.Annual = true;
    ApplySet(species->set, target);
    // Has to follow the chain to pick up the final value: for kikuyu that is 0.45, not the 0.6 of
    // generic C4. Crops keep the rho_leaf_0 they came with.
    if (plantKind == kPlantKindPasture) target.params.rho_leaf_0 = target.params.rho_leaf_ref;
}

// These sets have no row in the species tables, so no plant type leads to them. Only the chain is
// applied; the common defaults and the derived values are separate steps.
void ApplyExtraPlantSet(TExtraPlantSet set, TPlantSetTarget& target) {
    ApplySet(set == TExtraPlantSet::Ryegrass_P_5_3_x ? sRyegrass_P_5_3_x : sWhiteClover_5_3_x, target);
}

// Touches the rooting parameters only. None of them feeds DerivePlantParams, so the derived values
// stay valid.
void ApplyTreeSet(TPlantParams& params, Single cover) {
    params.Wr_depth_mx = 1.0f;
    params.Wr_depth_zh = 0.35f;
    params.Wr_depth_q = 3.0f;
    // Worked in Extended and rounded to Single once at the end. A cover of 0.5 gives 0.5 * 2 /
    // 22.22222, about 0.045, which equals the common default of Wr_0.
    params.Wr_0 = static_cast<Single>(static_cast<Extended>(cover) * 2 / 22.22222L);
}

// Works in place and must run again after a change to the dates, thermal sums, leaf N ratios or
// scale factors. With the common defaults, emergence on 1 April and anthesis on 1 December are 244
// days apart, and 45 more days put maturity on 15 January. The dates must exist in a common year,
// so 29 February cannot be encoded.
void DerivePlantParams(TPlantParams& p) {
    // The annual-pasture calendar is laid out in 1901, a common year.
    const TDateTime e = rtl::EncodeDate(1901, p.mn_emergence, p.dy_emergence);
    TDateTime a = rtl::EncodeDate(1901, p.mn_anthesis, p.dy_anthesis);
    // An anthesis date earlier in the calendar than emergence belongs to the following year.
    // Emergence on 1 April with anthesis on 1 March gives 334 days instead of a negative count.
    if (a < e) a = AddYears(1, a);
    // Together with the limit on maturity below, this keeps the season within 365 days and leaves
    // room for at least five days between anthesis and maturity. Anthesis 363 days after emergence
    // is pulled back to 360.
    a = std::min(a, e + 360);
    p.days2anthesis = static_cast<int>(rtl::Trunc(a) - rtl::Trunc(e));
    const TDateTime m = std::min(e + 365, a + p.days2maturity);
    // Both input and output: a length cut by the limit replaces the one given. With anthesis at
    // day 360, a value of 45 becomes 5. Running the function again on the same dates changes
    // nothing more.
    p.days2maturity = static_cast<int>(rtl::Trunc(m) - rtl::Trunc(a));
    const rtl::DateParts mp = rtl::DecodeDate(m);
    p.mn_maturity = static_cast<uint16_t>(mp.month);
    p.dy_maturity = static_cast<uint16_t>(mp.day);

    // Totals before and after anthesis. Winter wheat gets 200 + 100 + 250 = 550 and 200 + 300 =
    // 500; maize gets 1100 and 400.
    p.veg_Tsum = p.veg2se_Tsum + p.se2b_Tsum + p.b2a_Tsum;
    p.rep_Tsum = p.a2sd_Tsum + p.sd2m_Tsum;

    // Sheath and root nitrogen ratios follow the leaf's, so a set gives only the leaf ratios and
    // the two scale factors, and a value written directly to these entries is overwritten. For
    // generic C3 the optimum is 0.0888889 * 0.5, about 0.0444, for both. The other elements are
    // not derived here.
    p.fNu_sheath_opt[elN] = p.fNu_leaf_opt[elN] * p.fNu_sheath_sf;
    p.fNu_sheath_mx[elN] = p.fNu_leaf_mx[elN] * p.fNu_sheath_sf;
    p.fNu_root_opt[elN] = p.fNu_leaf_opt[elN] * p.fNu_root_sf;
    p.fNu_root_mx[elN] = p.fNu_leaf_mx[elN] * p.fNu_root_sf;
}

// Returns the shared cached record, complete with derived values; throws for an unknown kind or
// type.
const TPlantParams& DefaultPlantParams(int plantKind, int plantType) {
    return CachedDefaultSet(plantKind, plantType).params;
}

// The leaf record that belongs to the same cached set, with the species' own leaf changes and the
// matched fN_Pm_mx; it throws under the same conditions.
const TPleaf_Params& DefaultLeafParams(int plantKind, int plantType) {
    return CachedDefaultSet(plantKind, plantType).leaf;
}

}  // namespace model
