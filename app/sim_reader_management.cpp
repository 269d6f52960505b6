// The simulation section's options, run dates, greenhouse-gas factors, site and climate
// parameters, management option, paddock switches, and cutting, grazing and crops.
#include "app/sim_reader_fields.h"

namespace app::simfile {

using namespace model;

namespace {

const std::vector<Field<TClimateParams>>& ClimateParamsTable() {
    static const std::vector<Field<TClimateParams>> t = {
        F("lat", &TClimateParams::lat),
        F("tau", &TClimateParams::tau),
        F("elevation", &TClimateParams::elevation),
        F("Patm_sf", &TClimateParams::Patm_sf),
        F("RainHours", &TClimateParams::RainHours),
        F("RainHoursFixed", &TClimateParams::RainHoursFixed),
        F("Js_frac_clear", &TClimateParams::Js_frac_clear),
        F("WS_const", &TClimateParams::WS_const),
        F("CO2_const", &TClimateParams::CO2_const),
        F("WS_const_value", &TClimateParams::WS_const_value),
        F("CO2_const_value", &TClimateParams::CO2_const_value),
        F("gcC3", &TClimateParams::gcC3),
        F("gcC4", &TClimateParams::gcC4),
    };
    return t;
}

const std::vector<Field<TZTOptions>>& OptionsTable() {
    static const std::vector<Field<TZTOptions>> t = {
        F("IncludeNutrient", &TZTOptions::IncludeNutrient),
        F("IncludePatches", &TZTOptions::IncludePatches),
        F("SimLoops", &TZTOptions::SimLoops),
        F("UserPdkVars_IC_name", &TZTOptions::UserPdkVars_IC_name),
        F("UseUserPdkVars_IC", &TZTOptions::UseUserPdkVars_IC),
        F("ResetUserPdkVars_IC", &TZTOptions::ResetUserPdkVars_IC),
    };
    return t;
}

constexpr int kHoursPerDay = 24;

}  // namespace

void ReadOptionsDatesClimate(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    if (const XmlNode n = Child(section, "ClimateParams")) {
        TClimateParams p = sim.Climate->Params();
        ReadFields(n, p, ClimateParamsTable(), ctx);
        // The hours a day's rain falls over are the climate store's subscripts.
        for (int h : p.RainHours)
            if (h < 0 || h > kHoursPerDay) CheckRange(n, "RainHours", h, 0, kHoursPerDay);
        sim.Climate->SetParams(p);
    }
    if (const XmlNode n = Child(section, "ZTOptions")) {
        TZTOptions o = sim.ZTOptions();
        ReadFields(n, o, OptionsTable(), ctx);
        sim.SetZTOptions(o);
    }
    if (const XmlNode n = Child(section, "Dates")) {
        ReadXmlDate(n, "dt_Start", sim.FDates.dt_start, ctx.fs);
        ReadXmlDate(n, "dt_End", sim.FDates.dt_end, ctx.fs);
    }
    if (const XmlNode n = Child(section, "GHGfactors")) {
        ReadXmlSingle(n, "CH4toCO2e", sim.FGHGfactors.CH4toCO2e, ctx.fs);
        ReadXmlSingle(n, "N2OtoCO2e", sim.FGHGfactors.N2OtoCO2e, ctx.fs);
    }
    if (const XmlNode n = Child(section, "Management")) {
        int option = sim.ManOption();
        ReadXmlInteger(n, "ManOption", option);
        CheckRange(n, "ManOption", option, 0, 4);
        sim.SetManOption(option);
    }
    // Stock options came in with build 70, the several-intakes flags with build 84. A stock element
    // without its inner value leaves the model's value as it was.
    if (ctx.build >= 70) {
        for (int k = 1; k <= kAnimalCategories; ++k) {
            const std::string name = "ManOption_stock" + std::to_string(k);
            const XmlNode outer = Child(section, name);
            if (Child(outer, name) != nullptr) {
                int v = sim.GetManOption_stock(k);
                ReadXmlInteger(outer, name, v);
                sim.SetManOption_stock(k, v);
            }
            if (ctx.build >= 84) {
                const std::string flag = "AllowMultWeanerPerYr" + std::to_string(k);
                if (Child(outer, flag) != nullptr) {
                    bool b = sim.GetAllowMultWeanerPerYr(k);
                    ReadXmlBoolean(outer, flag, b);
                    sim.SetAllowMultWeanerPerYr(k, b);
                }
            }
        }
    }
}

void ReadPaddockSwitches(XmlNode section, TQXsim& sim) {
    if (const XmlNode outer = Child(section, "NoPaddocks")) {
        int n = sim.GetNoPaddocks();
        ReadXmlInteger(outer, "NoPaddocks", n);
        CheckRange(outer, "NoPaddocks", n, 0, kMaxPaddocks);
        for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, p <= n);
        return;
    }
    TPdkArrayB on{};
    for (int p = 1; p <= kMaxPaddocks; ++p) on[p] = sim.GetImplementPaddock(p);
    ReadXmlBooleanArray(Child(section, "ImplementPaddock"), "ImplementPaddock", Span(on));
    for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, on[p]);
}

// ---- Cutting, grazing and crops ----

namespace {

const std::vector<Field<TSP_GrazeParams_SS>>& SetStockingTable() {
    static const std::vector<Field<TSP_GrazeParams_SS>> t = {
        F("IncludeDeStock", &TSP_GrazeParams_SS::IncludeDeStock),
        F("dwt_DeStock", &TSP_GrazeParams_SS::dwt_DeStock),
        F("dwt_ReStock", &TSP_GrazeParams_SS::dwt_ReStock),
        F("MinDays_DeStock", &TSP_GrazeParams_SS::MinDays_DeStock),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_VSS>>& VariableStockingTable() {
    static const std::vector<Field<TSP_GrazeParams_VSS>> t = {
        F("vss_interval", &TSP_GrazeParams_VSS::vss_interval),
        F("vss_interval_days", &TSP_GrazeParams_VSS::vss_interval_days),
        F("Residual_vss", &TSP_GrazeParams_VSS::Residual_vss),
        F("vss_SD_mx", &TSP_GrazeParams_VSS::vss_SD_mx),
        F("Implement_vss_SD_mx", &TSP_GrazeParams_VSS::Implement_vss_SD_mx),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_RG_wt>>& RotationByMassTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_wt>> t = {
        F("dwt_DeStock", &TSP_GrazeParams_RG_wt::dwt_DeStock),
        F("dwt_ReStock", &TSP_GrazeParams_RG_wt::dwt_ReStock),
        F("Wpas_residual", &TSP_GrazeParams_RG_wt::Wpas_residual),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_RG_time>>& RotationByTimeTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_time>> t = {
        F("Interval_days", &TSP_GrazeParams_RG_time::Interval_days),
        F("Interval", &TSP_GrazeParams_RG_time::Interval),
        F("Wpas_residual", &TSP_GrazeParams_RG_time::Wpas_residual),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_RG_wt_days>>& RotationByMassDaysTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_wt_days>> t = {
        F("Wpas_graze", &TSP_GrazeParams_RG_wt_days::Wpas_graze),
        F("Wresidual", &TSP_GrazeParams_RG_wt_days::Wresidual),
        F("days_on_pdk", &TSP_GrazeParams_RG_wt_days::days_on_pdk),
    };
    return t;
}
const std::vector<Field<TMP_GrazeParams_Wt>>& PhaseByMassTable() {
    static const std::vector<Field<TMP_GrazeParams_Wt>> t = {
        F("Wpas_graze", &TMP_GrazeParams_Wt::Wpas_graze),
        F("Wpas_residual", &TMP_GrazeParams_Wt::Wpas_residual),
        F("Wpas_moveon", &TMP_GrazeParams_Wt::Wpas_moveon),
        F("Wpas_crit", &TMP_GrazeParams_Wt::Wpas_crit),
        F("ChaseFeed", &TMP_GrazeParams_Wt::ChaseFeed),
    };
    return t;
}
const std::vector<Field<TMP_GrazeParams_LeafStage>>& PhaseByLeafStageTable() {
    static const std::vector<Field<TMP_GrazeParams_LeafStage>> t = {
        F("LeafStage", &TMP_GrazeParams_LeafStage::LeafStage),
        F("Wpas_graze", &TMP_GrazeParams_LeafStage::Wpas_graze),
        F("Wpas_residual", &TMP_GrazeParams_LeafStage::Wpas_residual),
        F("Wpas_moveon", &TMP_GrazeParams_LeafStage::Wpas_moveon),
        F("Wpas_crit", &TMP_GrazeParams_LeafStage::Wpas_crit),
        F("ChaseFeed", &TMP_GrazeParams_LeafStage::ChaseFeed),
    };
    return t;
}
const std::vector<Field<TMP_CutParams>>& RotationCutTable() {
    static const std::vector<Field<TMP_CutParams>> t = {
        F("Implement", &TMP_CutParams::Implement),
        F("ImplementCut_pdk", &TMP_CutParams::ImplementCut_pdk),
        F("ApplydtRange", &TMP_CutParams::ApplydtRange),
        F("dy_start", &TMP_CutParams::dy_start),
        F("mn_start", &TMP_CutParams::mn_start),
        F("dy_end", &TMP_CutParams::dy_end),
        F("mn_end", &TMP_CutParams::mn_end),
        F("Wallocate2cut", &TMP_CutParams::Wallocate2cut),
        F("Wcut", &TMP_CutParams::Wcut),
        F("days2cut", &TMP_CutParams::days2cut),
        F("Residual", &TMP_CutParams::Residual),
        F("Return2Litter", &TMP_CutParams::Return2Litter),
    };
    return t;
}
const std::vector<Field<TCropGrazeParams>>& CropGrazeTable() {
    static const std::vector<Field<TCropGrazeParams>> t = {
        F("ImplementGrazeCrop", &TCropGrazeParams::ImplementGrazeCrop),
        F("dy_sow", &TCropGrazeParams::dy_sow),
        F("mn_sow", &TCropGrazeParams::mn_sow),
        F("Include_graze", &TCropGrazeParams::Include_graze),
        F("Wcrop_graze", &TCropGrazeParams::Wcrop_graze),
        F("Wcrop_res", &TCropGrazeParams::Wcrop_res),
        F("Wcrop_moveon", &TCropGrazeParams::Wcrop_moveon),
        F("Harvest_option", &TCropGrazeParams::Harvest_option),
        F("days2graze", &TCropGrazeParams::days2graze),
        F("Wcrop_res_brassica", &TCropGrazeParams::Wcrop_res_brassica),
    };
    return t;
}

// A paddock number the file gives must name one of the 30 paddocks.
int ReadPaddockNumber(XmlNode outer, std::string_view name, int current) {
    int v = current;
    ReadXmlInteger(outer, name, v);
    CheckRange(outer, name, v, 1, kMaxPaddocks);
    return v;
}

void ReadSingleCutting(XmlNode n, TSP_CutParams& c, const ReadContext& ctx) {
    if (ctx.build < 136) {
        if (Child(n, "Residual") != nullptr) {
            c.SP_CutOption = 0;
            ReadXmlSingle(n, "Residual", c.SP_CutParams_simple.Residual, ctx.fs);
        }
        return;
    }
    ReadXmlInteger(n, "SP_CutOption", c.SP_CutOption);
    ReadXmlBoolean(n, "SP_Return2Litter", c.SP_Return2Litter);
    ReadXmlSingle(Child(n, "SP_CutParams_simple"), "Residual", c.SP_CutParams_simple.Residual, ctx.fs);
    if (const XmlNode d = Child(n, "SP_CutParams_date")) {
        auto& dated = c.SP_CutParams_date;
        ReadXmlSingle(d, "Residual", dated.Residual, ctx.fs);
        dated.CutDateCount = ReadDateCount(d, "CutDateCount", dated.CutDateCount, kSimDateListSize);
        if (dated.CutDateCount > 0) {
            dated.CutDate[dated.CutDateCount];  // the entries up to the count, written in place below
            ReadDateList(d, "CutDate",
                         std::span<double>(&dated.CutDate[1], static_cast<std::size_t>(dated.CutDateCount)));
        }
    }
}

void ReadSingleGrazing(XmlNode n, TQXsim& sim, const ReadContext& ctx) {
    TSP_GrazeParams g = sim.SP_GrazeParams();
    ReadXmlInteger(n, "SP_GrazeOption", g.SP_GrazeOption);
    ReadFields(Child(n, "SP_GrazeParams_SS"), g.SP_GrazeParams_SS, SetStockingTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_VSS"), g.SP_GrazeParams_VSS, VariableStockingTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_wt"), g.SP_GrazeParams_RG_wt, RotationByMassTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_time"), g.SP_GrazeParams_RG_time, RotationByTimeTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_wt_days"), g.SP_GrazeParams_RG_wt_days, RotationByMassDaysTable(),
               ctx);
    if (const XmlNode d = Child(n, "SP_GrazeParams_RG_wt_date")) {
        auto& dated = g.SP_GrazeParams_RG_wt_date;
        ReadXmlSingle(d, "Wpas_residual", dated.Wpas_residual, ctx.fs);
        dated.GrazeDateCount = ReadDateCount(d, "GrazeDateCount", dated.GrazeDateCount, kDatedListSize);
        const int count = dated.GrazeDateCount;
        if (count > 0) {
            const auto n_ = static_cast<std::size_t>(count);
            dated.GrazeDate[count];  // the entries up to the count, written in place below
            ReadDateList(d, "GrazeDate", std::span<double>(&dated.GrazeDate[1], n_));
            if (ctx.build >= 136) {
                ReadXmlIntegerArray(d, "GrazeDateAnNo", std::span<int>(&dated.GrazeDateAnNo[1], n_));
                for (int i = 1; i <= count; ++i)
                    CheckAnimalNumber(d, "GrazeDateAnNo", dated.GrazeDateAnNo[i]);
            } else {
                // Older files kept no animal numbers: every date takes the starting herd of system 1.
                const int core = sim.Animals[1]->CoreAnimalType();
                CheckRange(nullptr, "qxAnimal/CoreAnimalType", core, 1, kAnimalCategories);
                for (int i = 1; i <= count; ++i) dated.GrazeDateAnNo[i] = sim.GetNoAnimals_init(core, 1);
            }
        }
    }
    sim.SetSP_GrazeParams(g);
}

void ReadRotationPhases(XmlNode section, TQXsim& sim, const TFileProps& props, const ReadContext& ctx) {
    int major, minor, release, build;
    const bool parsed = ParseVersionString(props.vst, major, minor, release, build);
    // Builds up to 5.0.41 numbered the leaf-stage rule 3.
    const bool oldOptionNumbers = parsed && major <= 5 && minor == 0 && release <= 41;
    for (int i = 1; i <= kRotationPhases; ++i) {
        if (const XmlNode n = Child(section, "MPimplementPhase" + std::to_string(i))) {
            bool on = sim.GetMP_implement_phase(i);
            ReadXmlBoolean(n, "MP_ImplementPhase", on);
            sim.SetMP_implement_phase(i, on);
        }
    }
    for (int i = 1; i <= kRotationPhases; ++i) {
        const XmlNode n = Child(section, "MPgrazeParams" + std::to_string(i));
        if (n == nullptr) continue;
        TMP_GrazeParams g = sim.GetMP_GrazeParams_array(i);
        ReadXmlInteger(n, "MP_GrazeOption", g.MP_GrazeOption);
        if (oldOptionNumbers && g.MP_GrazeOption == 3) g.MP_GrazeOption = 4;
        ReadXmlInteger(n, "dy_start", g.dy_start);
        ReadXmlInteger(n, "mn_start", g.mn_start);
        if (const XmlNode f = Child(n, "MP_GrazeParams_FixedTime")) {
            ReadXmlInteger(f, "DaysOnPdk", g.MP_GrazeParams_FixedTime.DaysOnPdk);
            ReadXmlBoolean(f, "Sequence", g.MP_GrazeParams_FixedTime.Sequence);
        }
        ReadFields(Child(n, "MP_GrazeParams_Wt"), g.MP_GrazeParams_Wt, PhaseByMassTable(), ctx);
        if (const XmlNode l = Child(n, "MP_GrazeParams_LeafStage")) {
            ReadFields(l, g.MP_GrazeParams_LeafStage, PhaseByLeafStageTable(), ctx);
            ReadXmlBoolean(l, "Remove_Dry_MP_rotation", g.Remove_Dry_MP_rotation);
        }
        sim.SetMP_GrazeParams_array(i, g);
    }
}

void ReadRotationCutting(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    if (const XmlNode n = Child(section, "MPCutParams")) {
        TMP_CutParams c = sim.FMP_CutParams;
        ReadFields(n, c, RotationCutTable(), ctx);
        sim.FMP_CutParams = c;
    }
    if (const XmlNode n = Child(section, "MPCutParams_Date")) {
        TMP_CutParams_date c = sim.FMP_CutParams_date;
        c.CutDateCount = ReadDateCount(n, "CutDateCount", c.CutDateCount, kSimDateListSize);
        ReadXmlSingle(n, "Residual", c.Residual, ctx.fs);
        ReadXmlBoolean(n, "Return2Litter", c.Return2Litter);
        if (c.CutDateCount > 0) {
            const auto count = static_cast<std::size_t>(c.CutDateCount);
            c.CutDate[c.CutDateCount];  // the entries up to the count, written in place below
            c.PdkNo_cut[c.CutDateCount];
            ReadDateList(n, "CutDate", std::span<double>(&c.CutDate[1], count));
            ReadXmlIntegerArray(n, "PdkNo_cut", std::span<int>(&c.PdkNo_cut[1], count));
            for (int i = 1; i <= c.CutDateCount; ++i)
                CheckRange(n, "PdkNo_cut", c.PdkNo_cut[i], 1, kMaxPaddocks);
        }
        sim.FMP_CutParams_date = c;
    }
}

}  // namespace

void ReadCuttingGrazingCrops(XmlNode section, const TFileProps& props, TQXsim& sim, const ReadContext& ctx) {
    if (const XmlNode n = Child(section, "SPcutParams")) {
        TSP_CutParams c = sim.FSP_CutParams;
        ReadSingleCutting(n, c, ctx);
        sim.FSP_CutParams = c;
    }
    if (const XmlNode n = Child(section, "SPgrazeParams")) ReadSingleGrazing(n, sim, ctx);
    if (const XmlNode n = Child(section, "Crop_sim")) {
        bool crop = sim.Crop_sim();
        ReadXmlBoolean(n, "Crop_sim", crop);
        sim.SetCrop_sim(crop);
    }
    if (const XmlNode n = Child(section, "SPcropParams")) {
        ReadXmlSingle(n, "Residual", sim.FSP_CropParams.Residual, ctx.fs);
        ReadXmlInteger(n, "dy_sow", sim.FSP_CropParams.dy_sow);
        ReadXmlInteger(n, "mn_sow", sim.FSP_CropParams.mn_sow);
    }
    // The holding paddock is always the first; the file's value is not used.
    sim.FMP_HoldingPdk = 1;
    ReadRotationPhases(section, sim, props, ctx);
    ReadRotationCutting(section, sim, ctx);
    if (const XmlNode n = Child(section, "Single_pdk"))
        sim.FSingle_pdk = ReadPaddockNumber(n, "Single_pdk", sim.FSingle_pdk);
    for (int i = 1; i <= kGrazeCrops; ++i) {
        if (const XmlNode n = Child(section, "CropGrazeParams" + std::to_string(i))) {
            TCropGrazeParams c = sim.GetCropGrazeParams(i);
            ReadFields(n, c, CropGrazeTable(), ctx);
            sim.SetCropGrazeParams(i, c);
        }
    }
    if (const XmlNode n = Child(section, "CropGrazePdk"))
        sim.FCropGrazePdk = ReadPaddockNumber(n, "CropGrazePdk", sim.FCropGrazePdk);
}

}  // namespace app::simfile
