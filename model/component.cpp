/*
 * Holds the state shared by the model components and turns layer thicknesses into a soil profile.
 * SetDefs fills in the default switches and soil, then passes the soil through SetSoilParams,
 * which derives depths, horizon properties and the soil's extent from the inputs. The
 * depth-to-layer lookups sum the thicknesses directly, so they work before those depths are
 * derived.
 */
#include "model/component.h"

#include "platform/rtl/dates.h"

namespace model {

void TQXclass::Assign(const TQXclass* source) {
    if (source == nullptr) return;
    FToday = source->FToday;
    FResetICs = source->FResetICs;
    FZTOptions = source->FZTOptions;
    // The derived profile comes across with the inputs, so nothing is recomputed and no setter
    // runs.
    FSoilParams = source->FSoilParams;
}

void TQXclass::SetDefs() {
    FToday = rtl::EncodeDate(2000, 1, 1);
    FResetICs = 0;

    TZTOptions& o = FZTOptions;
    o.ElActive[elC] = true;
    o.ElActive[elN] = true;
    o.ElActive[elP] = false;
    o.ElActive[elS] = false;
    o.ElActive[elK] = false;
    o.IncludeSoilWater = true;
    o.IncludeNutrient = true;
    o.IncludePatches = true;
    o.IncludeSubSurfaceFlow = false;
    o.IncludeRunon = false;
    o.IncludeDairy = true;
    o.IncludeSheep = true;
    o.IncludeCattle = true;
    o.UserPdkVars_IC_name.clear();
    o.UseUserPdkVars_IC = false;
    o.ResetUserPdkVars_IC = false;

    TSoilParams& s = FSoilParams;
    for (int i = 1; i <= kMaxLayers; ++i) s.dz[i] = i <= 4 ? 0.05f : 0.1f;
    s.Horizons = 3;
    s.HorizonDepths[1] = 0.5f;
    s.HorizonDepths[2] = 1.0f;
    s.HorizonDepths[3] = 2.0f;
    for (int h = 1; h <= kMaxHorizons; ++h) {
        s.H_BD[h] = 1200.0f;
        s.H_fClay[h] = 0.3f;
    }
    // Needs dz filled first. Slice 1 spans 0 to 0.1 m, which the two 0.05 m layers fill, giving
    // layers 1 and 2.
    for (int k = 1; k <= 5; ++k) {
        s.LT10[k] = LayerT(0.1f * static_cast<Single>(k - 1));
        s.LB10[k] = LayerB(0.1f * static_cast<Single>(k));
    }
    // The argument is the member itself, and the call is virtual, so an override sees the defaults
    // too.
    SetSoilParams(FSoilParams);
}

void TQXclass::SetZTOptions(const TZTOptions& value) {
    FZTOptions = value;
}

void TQXclass::Init() {}

void TQXclass::SetToday(TDateTime date) {
    FToday = date;
}

void TQXclass::SetSoilParams(const TSoilParams& value) {
    FSoilParams = value;
    TSoilParams& s = FSoilParams;
    s.zt[1] = 0;
    s.zm[1] = s.dz[1] / 2;
    s.zb[1] = s.dz[1];
    for (int i = 2; i <= kMaxLayers; ++i) {
        s.zt[i] = s.zt[i - 1] + s.dz[i - 1];
        s.zb[i] = s.zb[i - 1] + s.dz[i];
        s.zm[i] = (s.zt[i] + s.zb[i]) / 2;
    }
    s.NoSoilLayers = kMaxLayers;
    s.SoilDepth = s.zb[kMaxLayers];
    // Reads zb, so it must follow the depth loop; BD must in turn be filled before ppm2kgm2 below.
    HorizonParamsToProfile(s.H_BD, s.BD);
    HorizonParamsToProfile(s.H_fClay, s.fClay);
    const int deepest = s.Horizons >= 1 && s.Horizons <= kMaxHorizons ? s.Horizons : kMaxHorizons;
    // Going upwards, the last match is the shallowest layer reaching the deepest horizon: with the
    // defaults, layer 22 at 2.0 m. If none reaches it, all layers count.
    for (int i = kMaxLayers; i >= 1; --i) {
        if (s.zb[i] * (1 + kDepthToleranceS) > s.HorizonDepths[deepest]) {
            s.NoSoilLayers = i;
            s.SoilDepth = s.zb[i];
        }
        s.ppm2kgm2[i] = s.dz[i] * s.BD[i] * 1e-6f;
    }
}

void TQXclass::HorizonParamsToProfile(const THorizonArrayS& values, TLayerArrayS& profile) const {
    const TSoilParams& s = FSoilParams;
    profile.fill(0);
    int h = 1;
    for (int i = 1; i <= kMaxLayers; ++i) {
        h = HorizonOfLayer(s, i, h);
        profile[i] = values[h];
    }
}

int TQXclass::HorizonOfLayer(const TSoilParams& s, int layer, int horizonAbove) {
    const int h = horizonAbove;
    // Moves down at most one horizon per layer. With a horizon depth of 0.5 m, a bottom at 0.5 m
    // stays and one at 0.6 m moves on.
    return s.zb[layer] * (1 - kDepthToleranceS) > s.HorizonDepths[h] && h < s.Horizons && h < kMaxHorizons
               ? h + 1
               : h;
}

int TQXclass::WalkLayers(Single z, bool& reached) const {
    Single sum = 0;
    int i = 0;
    while (sum < z && i < kMaxLayers) {
        ++i;
        sum += FSoilParams.dz[i];
    }
    reached = !(sum < z);
    return i;
}

int TQXclass::LayerT(Single z) const {
    bool reached;
    const int i = WalkLayers(z, reached);
    // A depth inside a layer gives the layer beneath: with the default soil, 0.07 m stops the walk
    // at 2 and returns 3.
    return i + 1 < kMaxLayers ? i + 1 : kMaxLayers;
}

int TQXclass::LayerB(Single z) const {
    bool reached;
    const int i = WalkLayers(z, reached);
    return reached ? i : kMaxLayers + 1;
}

Single TQXclass::LayerDepthB(int layer) const {
    Single sum = 0;
    // Layers past the last give the bottom of the profile, so a result of 33 from LayerB is
    // accepted.
    for (int i = 1; i <= layer && i <= kMaxLayers; ++i) sum += FSoilParams.dz[i];
    return sum;
}

Single TQXclass::LayerDepthT(int layer) const {
    return layer >= 2 ? LayerDepthB(layer - 1) : 0.0f;
}

}  // namespace model
