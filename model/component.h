#pragma once
// Base of the model components: the current day, the model switches and the soil profile, the
// virtual operations through which the whole farm and the file reader drive every component, and
// the routines that turn depths into layer numbers and horizon properties into layer profiles.
#include <string>

#include "model/types.h"

namespace model {

// Model switches; every component keeps its own copy, handed down by SetZTOptions.
struct TZTOptions {
    TElArrayB ElActive{};
    bool IncludeSoilWater = false;
    bool IncludeNutrient = false;
    bool IncludePatches = false;
    bool IncludeSubSurfaceFlow = false;
    bool IncludeRunon = false;
    bool IncludeDairy = false;
    bool IncludeSheep = false;
    bool IncludeCattle = false;
    int SimLoops = 0;
    std::string UserPdkVars_IC_name;
    bool UseUserPdkVars_IC = false;
    bool ResetUserPdkVars_IC = false;
};

// How far a layer's bottom may pass a depth, as a share of that depth, and still be taken to end at
// it: the layers' depths are sums of Singles. A soil ends at the layer whose bottom reaches its deepest
// horizon within it, a layer passes to the next horizon only beyond it, and a slice the soil ends
// this little short of is read as whole. Named once for each precision the depths are compared in.
constexpr Single kDepthToleranceS = 1e-4f;
constexpr Extended kDepthTolerance = 1e-4L;

// Soil profile; depths in metres, positive downwards.
struct TSoilParams {
    TLayerArrayS dz{};  // input: thickness of layers 1..32
    TLayerArrayS zt{};  // derived: depth of the top of each layer
    TLayerArrayS zm{};  // derived: depth of the middle
    TLayerArrayS zb{};  // derived: depth of the bottom
    int NoSoilLayers = 0;
    Single SoilDepth = 0;
    TLayerArrayS BD{};     // bulk density, kg/m³ (from H_BD)
    TLayerArrayS fClay{};  // clay fraction (from H_fClay)
    TLayerArrayS ppm2kgm2{};
    int Horizons = 0;
    THorizonArrayS HorizonDepths{};
    RArray<int, 1, 5> LT10{};  // first layer of each 10 cm slice of the top 50 cm
    RArray<int, 1, 5> LB10{};  // last layer of each slice
    THorizonArrayS H_BD{};
    THorizonArrayS H_fClay{};
};

class TQXclass {
public:
    TQXclass() = default;
    virtual ~TQXclass() = default;
    TQXclass(const TQXclass&) = delete;
    TQXclass& operator=(const TQXclass&) = delete;

    // Copies the day, the initial-condition selector, the options and the soil; not APSIM.
    // Nothing happens for a null source.
    virtual void Assign(const TQXclass* source);
    virtual void SetDefs();
    virtual void SetZTOptions(const TZTOptions& value);
    virtual void Init();
    virtual void SetToday(TDateTime date);
    virtual void SetSoilParams(const TSoilParams& value);

    TDateTime Today() const { return FToday; }
    const TZTOptions& ZTOptions() const { return FZTOptions; }
    const TSoilParams& SoilParams() const { return FSoilParams; }
    int ResetICs() const { return FResetICs; }
    void SetResetICs(int value) { FResetICs = value; }
    bool APSIM() const { return FAPSIM; }
    void SetAPSIM(bool value) { FAPSIM = value; }

    // The layer whose top lies at depth z (1..32).
    int LayerT(Single z) const;
    // The first layer whose bottom reaches depth z: 0 for z ≤ 0, and 33 for depths below the
    // bottom of layer 32 (callers that index layer arrays with it cap it at 32).
    int LayerB(Single z) const;
    Single LayerDepthT(int layer) const;
    Single LayerDepthB(int layer) const;
    // Spreads a horizon property over the layers, from the derived layer bottoms.
    void HorizonParamsToProfile(const THorizonArrayS& values, TLayerArrayS& profile) const;
    // The horizon a layer takes its properties from, given the horizon of the layer above it (1 for
    // the first layer): walking down, the layers pass to the next horizon once a layer's bottom lies
    // below the horizon's depth by more than the layers' rounding, and the last horizon takes every
    // layer below it. The readers that check the horizons the soil's layers use walk the same way.
    static int HorizonOfLayer(const TSoilParams& s, int layer, int horizonAbove);

protected:
    TDateTime FToday = 0;
    int FResetICs = 0;
    TZTOptions FZTOptions;
    TSoilParams FSoilParams;
    bool FAPSIM = false;

private:
    // Walks the layers from the top while the cumulative depth is above z; never past layer 32.
    // Returns the last layer added and whether z was reached.
    int WalkLayers(Single z, bool& reached) const;
};

// Caps a layer number from LayerB at the deepest layer.
inline int CapLayer(int layer) {
    return layer > kMaxLayers ? kMaxLayers : layer;
}

}  // namespace model
