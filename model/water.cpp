#include "model/water.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "model/day_cancel.h"
#include "platform/rtl/numeric.h"

namespace model {

namespace {

// Memos compare their inputs bit for bit, so they never stand in for inputs that merely compare
// equal (0 and -0).
bool SameBits(Single a, Single b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Values below this size can be added and subtracted in single precision without overflow.
constexpr Single kPlainBound = 1e30f;

constexpr Single kMm = 0.001f;  // millimetres to metres

// A soil preset: horizon values for horizon 1 and for the deeper horizons. A bulk density or
// clay fraction of 0 keeps the base soil's value.
struct SoilPreset {
    struct Horizon {
        Single bd, th_w, th_fc, Ksat, fClay;
    };
    Horizon top, deeper;
};

constexpr SoilPreset::Horizon kSystem{0, 0.15f, 0.3f, 0.1f, 0};
constexpr SoilPreset::Horizon kLight{1460, 0.08f, 0.18f, 1.2f, 0};
constexpr SoilPreset::Horizon kMedium{1380, 0.22f, 0.36f, 0.034f, 0};
constexpr SoilPreset::Horizon kHeavy{1330, 0.3f, 0.42f, 0.026f, 0};

constexpr SoilPreset kPresets[] = {
    {kSystem, kSystem},
    {kLight, kLight},
    {kMedium, kMedium},
    {kHeavy, kHeavy},
    {kMedium, kHeavy},  // duplex: a medium topsoil over a heavy subsoil
    {{1400, 0.05f, 0.18f, 0.3f, 0.15f}, {1400, 0.05f, 0.18f, 0.3f, 0.15f}},
    {{1000, 0.18f, 0.36f, 0.05f, 0.2f}, {1000, 0.18f, 0.36f, 0.05f, 0.2f}},
};
constexpr int kPresetCount = static_cast<int>(std::size(kPresets));

int HorizonCount(const TSoilParams& s) {
    return std::clamp(s.Horizons, 0, kMaxHorizons);
}

int LayerCount(const TSoilParams& s) {
    return std::clamp(s.NoSoilLayers, 0, kMaxLayers);
}

// Position of num within a band of width den; a band of no width (a degenerate soil) gives 0.
Single BandPosition(Extended num, Extended den) {
    return den > 0 ? static_cast<Single>(num / den) : 0.0f;
}

// Step count from a rate b (steps a day): Trunc(factor·b + 1) raised to a multiple of 24, so
// each hour of rain or irrigation falls on whole steps, and never more than kMaxSteps.
int StepsFor(Extended b, Extended factor) {
    Extended n = factor * b + 1;
    if (!(n < TQXwater::kMaxSteps)) return TQXwater::kMaxSteps;
    int steps = static_cast<int>(rtl::Trunc(n));
    if (steps % kHoursPerDay != 0) steps = (steps / kHoursPerDay + 1) * kHoursPerDay;
    return std::min(steps, TQXwater::kMaxSteps);
}

}  // namespace

TQXwater::TQXwater(int waterType)
    : FWaterType(waterType), FNames{"System", "*Light", "*Medium", "*Heavy", "*Duplex"} {
    LocalDefsSet = false;
    SetDefs();
    Lmx_Wr = std::clamp(LayerB(1.0f), 1, kMaxLayers);
}

void TQXwater::Assign(const TQXclass* source) {
    TQXclass::Assign(source);
    const auto* w = dynamic_cast<const TQXwater*>(source);
    if (w == nullptr) return;
    FWaterType = w->FWaterType;
    FNames = w->FNames;
    FParams = w->FParams;
    FVars = w->FVars;
    FPlantInfo = w->FPlantInfo;
    FEnv = w->FEnv;
    FUsePMeqn = w->FUsePMeqn;
    FWaterNuVars = w->FWaterNuVars;
    IrrigSubDay = w->IrrigSubDay;
    p_mx = w->p_mx;
    LocalDefsSet = w->LocalDefsSet;
    Fdt_steps_wetday = w->Fdt_steps_wetday;
    Fdt_steps = w->Fdt_steps;
    sigma = w->sigma;
    PotEvap_dt = w->PotEvap_dt;
    inc_coeff = w->inc_coeff;
    Nu_W_Soln_free = w->Nu_W_Soln_free;
    Nu_W_Soln_inert = w->Nu_W_Soln_inert;
    Nu_W_adsorbed = w->Nu_W_adsorbed;
}

void TQXwater::SetDefs() {
    TQXclass::SetDefs();  // reaches SetSoilParams while LocalDefsSet is still false
    TSoilParams& s = FSoilParams;
    TWaterParams& p = FParams;
    const int horizons = HorizonCount(s);
    for (int h = 1; h <= horizons; ++h) {
        p.H_th_ad[h] = 0.1f;
        p.H_th_w[h] = 0.15f;
        p.H_th_fc[h] = 0.3f;
        p.H_Ksat[h] = 0.1f;
    }
    if (FWaterType >= 0 && FWaterType < kPresetCount) {
        const SoilPreset& preset = kPresets[FWaterType];
        // The duplex writes its top horizon even for a soil that declares no horizons.
        const int written = FWaterType == 4 ? std::max(horizons, 1) : horizons;
        for (int h = 1; h <= written; ++h) {
            const SoilPreset::Horizon& v = h == 1 ? preset.top : preset.deeper;
            if (v.bd > 0) s.H_BD[h] = v.bd;
            if (v.fClay > 0) s.H_fClay[h] = v.fClay;
            p.H_th_w[h] = v.th_w;
            p.H_th_fc[h] = v.th_fc;
            p.H_Ksat[h] = v.Ksat;
        }
    }
    for (int h = 1; h <= horizons; ++h) p.H_th_ad[h] = 0.8f * p.H_th_w[h];
    p.th_top = (p.H_th_w[1] + p.H_th_fc[1]) / 2;
    p.th_base = p.H_th_fc[3];
    p.th_zh = s.SoilDepth / 2;
    p.th_q = 5;
    p.q_fc = 0.0001f;
    p.zh_evap = 0.05f;
    p.m_surface_bare = 0.005f;
    p.m_LAI_mx = 0.0005f;
    p.m_litter_mx = 0.022222223f;
    p.Wlitter_evap_h = 0.045f;
    p.drip_rate = 0.5f;
    p.runoff_lam_0 = 5;
    p.runoff_lam_mx = 1;
    p.inclination = 0.01f;
    p.LatFlowLength = 100;
    p.disp_coeff = 0.5f;
    FUsePMeqn = true;
    SetZTOptions(FZTOptions);
    LocalDefsSet = true;
    SetSoilParams(FSoilParams);
}

void TQXwater::SetZTOptions(const TZTOptions& value) {
    TQXclass::SetZTOptions(value);
    p_mx = FZTOptions.IncludePatches ? 2 : 1;
}

Single PoresOfBulkDensity(Single bulkDensity) {
    return static_cast<Single>(1 - static_cast<Extended>(bulkDensity) / kParticleDensity);
}

void TQXwater::SetSoilParams(const TSoilParams& value) {
    TQXclass::SetSoilParams(value);
    for (int h = 1; h <= kMaxHorizons; ++h) FParams.H_th_sat[h] = PoresOfBulkDensity(FSoilParams.H_BD[h]);
    if (LocalDefsSet) SetParams(FParams);
}

void TQXwater::SetParams(const TWaterParams& value) {
    FParams = value;
    TWaterParams& p = FParams;
    THorizonArrayS Kh{};
    for (int h = 1; h <= kMaxHorizons; ++h) Kh[h] = std::min(p.H_Ksat[h], 1.0f);
    const int horizons = HorizonCount(FSoilParams);
    for (int h = 1; h <= horizons; ++h) p.H_th_ad[h] = 0.8f * p.H_th_w[h];
    HorizonParamsToProfile(p.H_th_ad, p.th_ad);
    HorizonParamsToProfile(p.H_th_w, p.th_w);
    HorizonParamsToProfile(p.H_th_fc, p.th_fc);
    HorizonParamsToProfile(p.H_th_sat, p.th_sat);
    HorizonParamsToProfile(Kh, p.Ksat);
    // The exponent makes the conductivity curve Ksat·(θ/θsat)^σ pass through q_fc at field
    // capacity.
    for (int h = 1; h <= horizons; ++h) {
        if (Kh[h] > 0)
            p.H_sigma[h] = static_cast<Single>(std::log(static_cast<Extended>(p.q_fc) / Kh[h]) /
                                               std::log(static_cast<Extended>(p.H_th_fc[h]) / p.H_th_sat[h]));
        else
            p.H_sigma[h] = 1;
    }
    HorizonParamsToProfile(p.H_sigma, sigma);
}

void TQXwater::Init() {
    TQXclass::Init();
    FPlantInfo = TWaterPlantInfo{};
    FEnv = TWater_Env{};
    // Wet days need steps short enough that the fastest layer cannot drain more than its room
    // above field capacity in one step. A layer with no such room sets no pace.
    const TWaterParams& p = FParams;
    Extended b = 1;
    for (int i = 1; i <= LayerCount(FSoilParams); ++i) {
        const Extended room = (static_cast<Extended>(p.th_sat[i]) - p.th_fc[i]) * FSoilParams.dz[i];
        if (room > 0) b = std::max(b, p.Ksat[i] / room);
    }
    Fdt_steps_wetday = StepsFor(b, 1.5L);

    TWaterVars& v = FVars;
    v.m_surface = v.m_LAI = v.m_litter = 0;
    v.TotalSoilWater = v.SWC_W2sat = v.SWC_W2fc = v.TotalWater = v.PAWfrac = 0;
    v.Transp = v.Evap_canopy = v.Evap_soil = v.Evap = v.Runoff = v.Drainage = 0;
    InitSWC();
    GetVars_IC();
    inc_coeff = static_cast<Single>(std::pow(static_cast<Extended>(p.inclination), 0.5L));
}

void TQXwater::InitSWC() {
    const TWaterParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TWaterVars& v = FVars;
    if (FResetICs == 0) {
        for (int i = 1; i <= kMaxLayers; ++i) {
            const Extended z = (static_cast<Extended>(s.zt[i]) + s.zb[i]) / 2;
            const Extended c = std::pow(z / p.th_zh, static_cast<Extended>(p.th_q));
            const Extended th = p.th_top + (static_cast<Extended>(p.th_base) - p.th_top) * c / (1 + c);
            v.th[i] = std::min(static_cast<Single>(th), p.th_sat[i]);
        }
    } else if (FResetICs == 1) {
        v.m_surface = FVars_IC.m_surface;
        v.m_litter = FVars_IC.m_litter;
        for (int i = 1; i <= LayerCount(s); ++i) {
            const Extended f = FVars_IC.th_sf[i];
            switch (FVars_IC.th_sf_coeff[i]) {
                case 0: v.th[i] = static_cast<Single>(f * p.th_ad[i]); break;
                case 1: v.th[i] = static_cast<Single>(p.th_ad[i] + f * (p.th_w[i] - p.th_ad[i])); break;
                case 2: v.th[i] = static_cast<Single>(p.th_w[i] + f * (p.th_fc[i] - p.th_w[i])); break;
                case 3: v.th[i] = static_cast<Single>(p.th_fc[i] + f * (p.th_sat[i] - p.th_fc[i])); break;
                default: break;
            }
        }
    }
    CalcTotalWater();
}

const TWaterVars_IC& TQXwater::GetVars_IC() {
    const TWaterParams& p = FParams;
    FVars_IC.m_surface = FVars.m_surface;
    FVars_IC.m_litter = FVars.m_litter;
    for (int i = 1; i <= LayerCount(FSoilParams); ++i) {
        const Extended th = FVars.th[i], ad = p.th_ad[i], w = p.th_w[i], fc = p.th_fc[i], sat = p.th_sat[i];
        int band;
        Single pos;
        if (th < ad) {
            band = 0;
            pos = BandPosition(th, ad);
        } else if (th < w) {
            band = 1;
            pos = BandPosition(th - ad, w - ad);
        } else if (th < fc) {
            band = 2;
            pos = BandPosition(th - w, fc - w);
        } else {
            band = 3;
            pos = BandPosition(std::min(th, sat) - fc, sat - fc);
        }
        FVars_IC.th_sf_coeff[i] = band;
        FVars_IC.th_sf[i] = pos;
    }
    return FVars_IC;
}

void TQXwater::CalcTotalWater() {
    const TWaterParams& p = FParams;
    const TLayerArrayS& dz = FSoilParams.dz;
    TWaterVars& v = FVars;
    const int n = LayerCount(FSoilParams);
    const int rootLayers = std::min(Lmx_Wr, n);
    Extended capacity = 0, available = 0, total = 0, toSat = 0, toFc = 0;
    for (int i = 1; i <= n; ++i) {
        const Extended th = v.th[i];
        const Extended aboveWilt = (th - p.th_w[i]) * dz[i];
        total += th * dz[i];
        if (th > p.th_w[i]) {
            toSat += aboveWilt;
            if (th <= p.th_fc[i]) toFc += aboveWilt;  // a layer wetter than field capacity adds nothing
        }
        if (i <= rootLayers) {
            capacity += (static_cast<Extended>(p.th_fc[i]) - p.th_w[i]) * dz[i];
            if (th > p.th_w[i]) available += aboveWilt;
        }
    }
    v.TotalSoilWater = static_cast<Single>(total);
    v.SWC_W2sat = static_cast<Single>(toSat);
    v.SWC_W2fc = static_cast<Single>(toFc);
    v.PAWfrac = capacity != 0 ? static_cast<Single>(available / capacity) : 0.0f;
    v.TotalWater = static_cast<Single>(total + v.m_surface + v.m_LAI + v.m_litter);
}

Single TQXwater::fnWater2Depth(Single z) const {
    Extended sum = 0;
    for (int i = 1; i <= LayerCount(FSoilParams); ++i)
        if (FSoilParams.zb[i] * 0.999999L < z) sum += static_cast<Extended>(FVars.th[i]) * FSoilParams.dz[i];
    return static_cast<Single>(sum);
}

void TQXwater::SetToday(TDateTime date) {
    TQXclass::SetToday(date);
    IrrigSubDay.fill(0);
    CalcTotalWater();
    FVars.Irrig = 0;
    FVars.Balance = FVars.TotalWater;
}

void TQXwater::SetEnv(const TWater_Env& value) {
    FEnv.Rain = value.Rain * kMm;
    FEnv.fday = value.fday;
    for (int h = 1; h <= kHoursPerDay; ++h) FEnv.RainSubDay[h] = value.RainSubDay[h] * kMm;
    FEnv.PotEvap = value.PotEvap * kMm;
}

void TQXwater::ApplyIrrig(int hourStart, int hourEnd, Single amount) {
    if (!(amount > 0)) return;
    // Hours outside the day are clamped to it, and a window that does not end after it starts
    // is taken as its first hour, so every millimetre given lands in the day's hours.
    const int first = std::clamp(hourStart, 1, kHoursPerDay);
    int end = std::clamp(hourEnd, 1, kHoursPerDay + 1);
    if (end <= first) end = first + 1;
    const Extended total = static_cast<Extended>(amount) * kMm;
    const Extended rate = total / (end - first);
    for (int h = first; h < end; ++h) IrrigSubDay[h] = static_cast<Single>(IrrigSubDay[h] + rate);
    FVars.Irrig = static_cast<Single>(FVars.Irrig + total);
}

void TQXwater::SetNuVars(const TWaterNuVars& value) {
    FWaterNuVars = value;
    const TWaterParams& p = FParams;
    const int n = LayerCount(FSoilParams);
    for (int c = 1; c <= p_mx; ++c)
        for (TChemSpecies sp : kMobile) {
            for (int i = 1; i <= n; ++i) {
                const Extended thr =
                    p.th_fc[i] - static_cast<Extended>(p.disp_coeff) * (p.th_fc[i] - p.th_w[i]);
                const Extended th = FVars.th[i];
                const Single f = th > thr ? static_cast<Single>((th - thr) / p.th_sat[i]) : 0.0f;
                const Single soln = FWaterNuVars.Nu_W_soln[c][sp][i];
                const Single free = f * soln;
                Nu_W_Soln_free[c][sp][i] = free;
                // Operands well inside the range cannot make the difference fail, and skip the
                // cost of watching the floating-point flags.
                Nu_W_Soln_inert[c][sp][i] = std::abs(soln) < kPlainBound && std::abs(free) < kPlainBound
                                                ? soln - free
                                                : rtl::Guarded([&] { return soln - free; }, 0.0f);
                Nu_W_adsorbed[c][sp][i] = FWaterNuVars.Nu_W[c][sp][i] - soln;
            }
            FWaterNuVars.Nu_leach[c][sp] = 0;
        }
}

const TWaterNuVars& TQXwater::GetNuVars() {
    const int n = LayerCount(FSoilParams);
    for (int c = 1; c <= p_mx; ++c)
        for (TChemSpecies sp : kMobile)
            for (int i = 1; i <= n; ++i)
                FWaterNuVars.Nu_W[c][sp][i] =
                    static_cast<Single>(static_cast<Extended>(Nu_W_adsorbed[c][sp][i]) +
                                        Nu_W_Soln_inert[c][sp][i] + Nu_W_Soln_free[c][sp][i]);
    return FWaterNuVars;
}

Single TQXwater::fn_q_th(Single th, Single Ksat, Single th_sat, Single sig) const {
    // The flux is stored in single precision: double precision leaves it exact to far below a
    // single-precision rounding step, at a fraction of the cost of the extended-precision power
    // (this is the most frequent power of a run, evaluated per layer and sub-step).
    const auto flux = [&] {
        return Ksat * std::pow(static_cast<double>(th) / th_sat, static_cast<double>(sig));
    };
    // Contents up to saturation with a non-negative exponent cannot fail; that is nearly every
    // call of a day, so only the rest pay for watching the floating-point flags.
    if (th_sat > 0 && th >= 0 && th <= th_sat && sig >= 0 && std::isfinite(Ksat))
        return static_cast<Single>(flux());
    return rtl::Guarded(flux, 0.0f);
}

Single TQXwater::LayerFlux(int i) {
    const Single th = FVars.th[i], Ksat = FParams.Ksat[i], th_sat = FParams.th_sat[i], sig = sigma[i];
    FluxMemo& m = FluxMemos[i];
    if (m.valid && SameBits(m.th, th) && SameBits(m.Ksat, Ksat) && SameBits(m.th_sat, th_sat) &&
        SameBits(m.sigma, sig))
        return m.q;
    m = {th, Ksat, th_sat, sig, fn_q_th(th, Ksat, th_sat, sig), true};
    return m.q;
}

Single TQXwater::LayerEvapDepth(int i) {
    const Single z = FSoilParams.zm[i], h = FParams.zh_evap;
    EvapMemo& m = EvapDepthMemos[i];
    if (!m.valid || !SameBits(m.x, z) || !SameBits(m.h, h)) m = {z, h, fn_EvapDepth(z), true};
    return m.f;
}

Single TQXwater::LitterEvap() {
    const Single w = FPlantInfo.W_litter, h = FParams.Wlitter_evap_h;
    EvapMemo& m = LitterEvapMemo;
    if (!m.valid || !SameBits(m.x, w) || !SameBits(m.h, h)) m = {w, h, fn_LitterEvap(w), true};
    return m.f;
}

Single TQXwater::fn_EvapDepth(Single z) const {
    return static_cast<Single>(std::exp(-0.69L * z / FParams.zh_evap));
}

Single TQXwater::fn_LitterEvap(Single W) const {
    return static_cast<Single>(std::exp(-0.69L * W / FParams.Wlitter_evap_h));
}

Single TQXwater::fnRunoffSpeed(Single m, Single cover) const {
    const TWaterParams& p = FParams;
    if (p.m_surface_bare > m) return 0;
    return static_cast<Single>(
        (p.runoff_lam_0 + (static_cast<Extended>(p.runoff_lam_mx) - p.runoff_lam_0) * cover) *
        (static_cast<Extended>(m) - p.m_surface_bare) * inc_coeff);
}

int TQXwater::StepHour(int i) const {
    return (i - 1) * kHoursPerDay / Fdt_steps + 1;
}

Single TQXwater::StepWater(int i) const {
    const int h = StepHour(i);
    const Extended share = static_cast<Extended>(kHoursPerDay) / Fdt_steps;
    return static_cast<Single>(FEnv.RainSubDay[h] * share + IrrigSubDay[h] * share);
}

void TQXwater::RunOneDay() {
    TWaterVars& v = FVars;
    v.Transp = v.Evap_canopy = v.Evap_soil = v.Evap = v.Runoff = v.Drainage = 0;
    SetSubSteps();
    const int N = Fdt_steps;
    for (int i = 1; i <= N; ++i) {
        CheckDayCancel();
        Single w = StepWater(i);
        InterceptCanopy(w, i == N);
        Redistribute();
        if (static_cast<Extended>(i) / N <= FEnv.fday) {
            if (w <= 0) Evaporate();
            RemoveTransp();
        }
        CanopyDrip();
        SurfaceRunoff();
    }
    CalcDailyTotals();
}

void TQXwater::SetSubSteps() {
    const TWaterParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TWaterVars& v = FVars;
    if (FEnv.Rain > 0 || v.m_surface > 0) {
        Fdt_steps = Fdt_steps_wetday;
    } else {
        // On a dry day the pace is the current drainage of the fastest layer.
        Extended b = 1;
        for (int i = 1; i <= LayerCount(s); ++i) {
            const Extended room = (static_cast<Extended>(p.th_sat[i]) - p.th_fc[i]) * s.dz[i];
            if (room > 0) b = std::max(b, LayerFlux(i) / room);
        }
        Fdt_steps = StepsFor(b, 1.0L);
    }
    const int N = Fdt_steps;
    // Without daylight no step is a daytime step, so the share of demand per step is moot.
    PotEvap_dt =
        FEnv.fday > 0 ? static_cast<Single>(FEnv.PotEvap / (static_cast<Extended>(N) * FEnv.fday)) : 0.0f;
    Lmx_Wr = std::clamp(LayerB(FPlantInfo.RootDepth), 1, std::max(LayerCount(s), 1));
    FWaterNuVars.Nu_runoff_frac =
        static_cast<Single>(std::min<Extended>(1, static_cast<Extended>(FEnv.Rain) + v.Irrig + v.m_surface +
                                                      static_cast<Extended>(v.th[1]) * s.dz[1]));
}

void TQXwater::InterceptCanopy(Single& w, bool last) {
    const TWaterParams& p = FParams;
    TWaterVars& v = FVars;
    if (last) {
        w += v.m_LAI;  // whatever is still on the canopy falls at the end of the day
        v.m_LAI = 0;
    } else {
        const Single x = std::min(w * FPlantInfo.LI_tot_frac, p.m_LAI_mx * FPlantInfo.LAI_tot - v.m_LAI);
        v.m_LAI += x;
        w -= x;
    }
    const Single y = std::min(p.m_litter_mx * FPlantInfo.W_litter - v.m_litter, w);
    v.m_litter += y;
    w -= y;
    v.m_surface += w;
}

void TQXwater::Redistribute() {
    const TWaterParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TWaterVars& v = FVars;
    const int n = LayerCount(s);
    if (n < 1) return;
    const int N = Fdt_steps;
    TLayerArrayS Q{}, F{};  // Q[i]: flux out of the bottom of layer i (m/day); Q[0] infiltration
    for (int i = 1; i <= n; ++i) {
        if (v.th[i] > p.th_fc[i]) {
            const Extended excess = (static_cast<Extended>(v.th[i]) - p.th_fc[i]) * s.dz[i] * N;
            Q[i] = static_cast<Single>(std::min<Extended>(LayerFlux(i), excess));
        }
    }
    const Extended intake = 0.5L * (static_cast<Extended>(p.Ksat[1]) + Q[1]);
    if (static_cast<Extended>(N) * v.m_surface <= intake) {
        Q[0] = static_cast<Single>(static_cast<Extended>(N) * v.m_surface);
        v.m_surface = 0;
    } else {
        Q[0] = static_cast<Single>(intake);
        v.m_surface = static_cast<Single>(v.m_surface - intake / N);
    }
    // Most layers of most steps pass no water (below field capacity, nothing infiltrating): a
    // zero flux over a positive depth is that zero, and adding a zero to a non-zero content leaves
    // it as it is, so those divisions are skipped with the same results and no flag raised.
    for (int i = 1; i <= n; ++i) {
        if (!(v.th[i] > 0)) continue;
        if (Q[i] == 0 && s.dz[i] > 0)
            F[i] = Q[i];
        else
            F[i] = static_cast<Single>(Q[i] / (static_cast<Extended>(v.th[i]) * s.dz[i] * N));
    }
    for (int i = 1; i <= n; ++i) {
        if (Q[i - 1] == 0 && Q[i] == 0 && s.dz[i] > 0 && v.th[i] != 0 && std::isfinite(v.th[i])) continue;
        v.th[i] = static_cast<Single>(v.th[i] + (static_cast<Extended>(Q[i - 1]) - Q[i]) /
                                                    (static_cast<Extended>(N) * s.dz[i]));
    }
    // A layer pushed past saturation hands its excess to the layer above, the top one to the
    // surface.
    for (int i = n; i >= 1; --i) {
        if (v.th[i] > p.th_sat[i]) {
            const Extended excess = (static_cast<Extended>(v.th[i]) - p.th_sat[i]) * s.dz[i];
            v.th[i] = p.th_sat[i];
            if (i > 1)
                v.th[i - 1] = static_cast<Single>(v.th[i - 1] + excess / s.dz[i - 1]);
            else
                v.m_surface = static_cast<Single>(v.m_surface + excess);
        }
    }
    v.Drainage = static_cast<Single>(v.Drainage + static_cast<Extended>(Q[n]) / N);

    if (!FZTOptions.IncludeNutrient) return;
    // Dissolved N leaves each layer in the share of its water that leaves; the moved amounts are
    // taken from the contents before the step, so no layer can give more than it holds.
    TLayerArrayS M{};
    for (int c = 1; c <= p_mx; ++c)
        for (TChemSpecies sp : kMobile) {
            TLayerArray1S& free = Nu_W_Soln_free[c][sp];
            for (int i = 1; i <= n; ++i) M[i] = free[i] * F[i];
            for (int i = 1; i <= n; ++i) {
                free[i] = free[i] + M[i - 1] - M[i];  // M[0] = 0: infiltrating water carries none
                if (free[i] < 0) free[i] = 0;
            }
            FWaterNuVars.Nu_leach[c][sp] += M[n];
        }
}

void TQXwater::Evaporate() {
    const TWaterParams& p = FParams;
    const TSoilParams& s = FSoilParams;
    TWaterVars& v = FVars;
    const Single E = PotEvap_dt, L = FPlantInfo.LI_tot_frac;
    Single e = std::min(E * L, v.m_LAI);
    v.Evap_canopy += e;
    v.m_LAI = std::max(0.0f, v.m_LAI - e);
    // The canopy's share of the demand that its water did not meet is not passed on.
    Single R = (1 - L) * E;

    e = std::min(v.m_surface, R);
    v.Evap_soil += e;
    v.m_surface = std::max(0.0f, v.m_surface - e);
    R -= e;
    if (R <= 0) return;

    const Single g = 1 - LitterEvap();
    e = std::min(R * g, v.m_litter);
    v.Evap_soil += e;
    v.m_litter = std::max(0.0f, v.m_litter - e);
    R -= e;
    if (R <= 0) return;

    const Extended S = static_cast<Extended>(R) * (1 - g);
    TLayerArrayS d{};
    Extended D = 0;
    const int n = LayerCount(s);
    for (int i = 1; i <= n; ++i) {
        if (v.th[i] > p.th_ad[i]) {
            const Extended range = static_cast<Extended>(p.th_fc[i]) - p.th_ad[i];
            const Extended wet =
                range > 0 ? std::min<Extended>(1, (v.th[i] - static_cast<Extended>(p.th_ad[i])) / range) : 1;
            d[i] = static_cast<Single>(std::min(S * wet * wet, static_cast<Extended>(v.th[i]) * s.dz[i]) *
                                       LayerEvapDepth(i));
            D += d[i];
        }
    }
    if (D <= 1e-6L) return;
    const Extended t = std::min<Extended>(1, S / D);
    // The running total stays in a local, so it is not stored and reloaded for every layer; it
    // is rounded to single precision at each step as before.
    Single evapSoil = v.Evap_soil;
    for (int i = 1; i <= n; ++i) {
        if (d[i] > 0) {
            const Extended loss = d[i] * t;
            v.th[i] = static_cast<Single>(v.th[i] - loss / s.dz[i]);
            evapSoil = static_cast<Single>(evapSoil + loss);
        }
    }
    v.Evap_soil = evapSoil;
}

void TQXwater::RemoveTransp() {
    // The day's uptake is shared over N·fday steps, but only the whole daytime steps remove it
    // (those with i/N ≤ fday), so when N·fday is not a whole number the last fraction of a step's
    // share is not taken. Transp counts what was removed, so the balance still closes.
    const TSoilParams& s = FSoilParams;
    TWaterVars& v = FVars;
    const Extended steps = static_cast<Extended>(Fdt_steps) * FEnv.fday;
    for (int i = 1; i <= Lmx_Wr; ++i) {
        const Single x = static_cast<Single>(FPlantInfo.TranspL[i] / steps);
        v.th[i] = static_cast<Single>(v.th[i] - static_cast<Extended>(x) / s.dz[i]);
        v.Transp += x;
    }
}

void TQXwater::CanopyDrip() {
    const TWaterParams& p = FParams;
    TWaterVars& v = FVars;
    const Single a =
        static_cast<Single>(static_cast<Extended>(v.m_LAI) * p.drip_rate * kHoursPerDay / Fdt_steps);
    v.m_LAI -= a;
    const Single b = std::min(a, p.m_litter_mx * FPlantInfo.W_litter - v.m_litter);
    v.m_litter += b;
    v.m_surface += a - b;
}

void TQXwater::SurfaceRunoff() {
    const TWaterParams& p = FParams;
    TWaterVars& v = FVars;
    const Single x = v.m_surface - p.m_surface_bare;
    if (x <= 0) return;
    const Extended speed = static_cast<Extended>(fnRunoffSpeed(v.m_surface, FPlantInfo.LI_tot_frac)) * 86400 /
                           (static_cast<Extended>(Fdt_steps) * p.LatFlowLength);
    const Single r = static_cast<Single>(x * std::min<Extended>(1, speed));
    v.Runoff += r;
    v.m_surface -= r;
}

void TQXwater::CalcDailyTotals() {
    TWaterVars& v = FVars;
    v.Evap = v.Evap_canopy + v.Evap_soil;
    CalcTotalWater();
    v.Balance = static_cast<Single>(static_cast<Extended>(v.Balance) - v.TotalWater + FEnv.Rain + v.Irrig -
                                    v.Transp - v.Evap - v.Runoff - v.Drainage);
    TWaterNuVars& nu = FWaterNuVars;
    nu.Nu_runoff = TCSPatchArrayS{};
    // The water that could meet the runoff was noted when the day's steps were chosen. The share
    // is capped at 1 so runoff never takes more nitrogen than the top layer's mobile solution.
    const Single reachable = nu.Nu_runoff_frac;
    nu.Nu_runoff_frac =
        reachable > 0
            ? static_cast<Single>(std::min<Extended>(1, static_cast<Extended>(v.Runoff) / reachable))
            : 0.0f;
    if (!FZTOptions.IncludeNutrient) return;
    for (int c = 1; c <= p_mx; ++c)
        for (TChemSpecies sp : kMobile) {
            Single& top = Nu_W_Soln_free[c][sp][1];
            const Single r = top * nu.Nu_runoff_frac;
            nu.Nu_runoff[c][sp] = r;
            top -= r;
        }
}

}  // namespace model
