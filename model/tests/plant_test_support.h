#pragma once
// Shared set-up of the plant tests: options as a paddock hands them down, uniform soil water
// limits, and a day's environment at given weather, soil water and soil nitrogen.
#include "model/plant.h"

namespace plant_test {

using namespace model;

inline TZTOptions Options(bool soilWater, bool nutrients, bool patches = false) {
    TZTOptions o{};
    o.ElActive[elC] = true;
    o.ElActive[elN] = true;
    o.IncludeSoilWater = soilWater;
    o.IncludeNutrient = nutrients;
    o.IncludePatches = patches;
    return o;
}

inline TPlant_WaterParams UniformWater(Single thW, Single thFC, Single thSat) {
    TPlant_WaterParams w{};
    for (int L = 1; L <= kMaxLayers; ++L) {
        w.thW[L] = thW;
        w.thFC[L] = thFC;
        w.thSat[L] = thSat;
    }
    return w;
}

// A clear mild day with the soil at th and every layer holding nitrate and ammonium.
inline TPlant_env DayEnv(Single Tmn, Single Tmx, Single th, Single nPerLayer) {
    TPlant_env e{};
    e.JsPPF = 700;
    e.JdPPF = 250;
    e.DayLength = 43200;
    e.SunSecs = 30000;
    e.Tmn = Tmn;
    e.Tmx = Tmx;
    e.Tmean = (Tmn + Tmx) / 2;
    e.Tday = e.Tmean + 2;
    e.Tnight = e.Tmean - 2;
    e.C = 380;
    e.PotTransp = 0.004f;
    for (int L = 1; L <= kMaxLayers; ++L) {
        e.th[L] = th;
        for (int p = 0; p <= 2; ++p)
            for (int s : {csNO3, csNH4}) {
                e.WInorg[p][s][L] = nPerLayer;
                e.Inorg_ppm[p][s][L] = nPerLayer / 6e-5f;
            }
    }
    return e;
}

inline TPlant_CanopyParams WholeCanopy() {
    TPlant_CanopyParams c{};
    c.LI_live_frac = 1;
    for (int L = 1; L <= kMaxLayers; ++L) c.fWrcL[L] = 1;
    return c;
}

}  // namespace plant_test
