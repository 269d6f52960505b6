// The simulation section's options, run dates, greenhouse-gas factors, site and climate
// parameters, management option, paddock switches, and cutting, grazing and crops.
#include "app/silo_climate.h"
#include "app/sim_reader_fields.h"

namespace app::simfile {

using namespace model;

namespace {

// Divides both ends by perUnit, which turns the climate reader's domain into the unit the constant
// is kept in, so WS_const_value and CO2_const_value face the same limits as a day's value.
// leastPositive stays 0: a value just above 0 passes wherever the lower end admits it.
constexpr Domain Climate(TClimateValue value) {
    const TClimateDomain& d = ClimateDomain(value);
    return Domain{d.lo / d.perUnit, d.hi / d.perUnit};
}

// Built on the first call and shared by reference afterwards. ReadOptionsDatesClimate reads
// through it and AppendOptionsAndManagement lists its numbers, so a bound changed here changes in
// both. The entries without a domain are not numeric and stay out of that list. No entry names a
// minimum build, so the build number holds none of them back.
const std::vector<Field<TClimateParams>>& ClimateParamsTable() {
    static const std::vector<Field<TClimateParams>> t = {
        F("lat", &TClimateParams::lat, kLatitude),
        F("tau", &TClimateParams::tau, kFraction),
        F("elevation", &TClimateParams::elevation, Domain{-500, 9000}),
        F("Patm_sf", &TClimateParams::Patm_sf, kAmount),
        // The hours a day's rain falls over are the climate store's subscripts.
        F("RainHours", &TClimateParams::RainHours, kHour),
        F("RainHoursFixed", &TClimateParams::RainHoursFixed),
        F("Js_frac_clear", &TClimateParams::Js_frac_clear, kFraction),
        F("WS_const", &TClimateParams::WS_const),
        F("CO2_const", &TClimateParams::CO2_const),
        // A constant wind or CO2 stands for the climate's days: the climate readers' domains.
        F("WS_const_value", &TClimateParams::WS_const_value, Climate(TClimateValue::WindSpeed)),
        F("CO2_const_value", &TClimateParams::CO2_const_value, Climate(TClimateValue::CO2)),
        F("gcC3", &TClimateParams::gcC3, kAmount),
        F("gcC4", &TClimateParams::gcC4, kAmount),
    };
    return t;
}

// SimLoops is the one number here, so it alone reaches the list of numeric elements; the others
// take the form of F without a domain, which does not compile for a number.
const std::vector<Field<TZTOptions>>& OptionsTable() {
    static const std::vector<Field<TZTOptions>> t = {
        F("IncludeNutrient", &TZTOptions::IncludeNutrient),
        F("IncludePatches", &TZTOptions::IncludePatches),
        F("SimLoops", &TZTOptions::SimLoops, Domain{0, 1000}),
        F("UserPdkVars_IC_name", &TZTOptions::UserPdkVars_IC_name),
        F("UseUserPdkVars_IC", &TZTOptions::UseUserPdkVars_IC),
        F("ResetUserPdkVars_IC", &TZTOptions::ResetUserPdkVars_IC),
    };
    return t;
}

const std::vector<Field<TGHGfactors>>& GHGTable() {
    // A gas's warming over a century against CO2's; the known ones lie below 30,000.
    static const std::vector<Field<TGHGfactors>> t = {
        F("CH4toCO2e", &TGHGfactors::CH4toCO2e, Domain{0, 1e5}),
        F("N2OtoCO2e", &TGHGfactors::N2OtoCO2e, Domain{0, 1e5}),
    };
    return t;
}

// These entries describe elements that are read by hand-written code. The reader takes name and
// bounds from the entry, and AppendOptionsAndManagement lists the same entry, so a new one has to
// be added there too. A last member of false marks an amount that may have a fraction; left out,
// the element counts as a whole number.
constexpr Element kManOption{"QXsim/Management", "ManOption", {0, 4}};
// The stock options of a category (the name takes the category's number) and the
// single-paddock grazing rules the model knows.
constexpr Element kStockOption{"QXsim/ManOption_stock#", "ManOption_stock#", {0, 4}};
constexpr Element kSingleGrazeOption{"QXsim/SPgrazeParams", "SP_GrazeOption", {0, 5}};
// The range covers both numberings of the leaf-stage rule: 3 in older files and 4 in later ones.
// ReadRotationPhases turns the old number into the new one after this check.
constexpr Element kPhaseGrazeOption{"QXsim/MPgrazeParams#", "MP_GrazeOption", {0, 4}};
constexpr Element kSingleCutOption{"QXsim/SPcutParams", "SP_CutOption", {0, 2}};  // 2: never cut
// The value lies in an inner element with the outer one's name, so the path listed is
// QXsim/NoPaddocks/NoPaddocks. The upper end is also the last subscript the paddock loops use.
constexpr Element kNoPaddocks{"QXsim/NoPaddocks", "NoPaddocks", {0, kMaxPaddocks}};
constexpr Element kPhaseStartDay{"QXsim/MPgrazeParams#", "dy_start", kDayOfMonth};
constexpr Element kPhaseStartMonth{"QXsim/MPgrazeParams#", "mn_start", kMonth};
constexpr Element kPhaseDays{"QXsim/MPgrazeParams#/MP_GrazeParams_FixedTime", "DaysOnPdk", kDayCount};
constexpr Element kSingleCutResidual{"QXsim/SPcutParams/SP_CutParams_simple", "Residual", kAmount, false};
// The same amount as kSingleCutResidual, but directly below SPcutParams, where files of builds
// before 136 hold it.
constexpr Element kOldCutResidual{"QXsim/SPcutParams", "Residual", kAmount, false};
constexpr Element kDatedCutResidual{"QXsim/SPcutParams/SP_CutParams_date", "Residual", kAmount, false};
// The upper end is the capacity of the list of cut dates, so a count that passes can be used as
// its last subscript. The lower end lets a zero or negative count through, and the reader then
// skips the dates.
constexpr Element kDatedCutCount{
    "QXsim/SPcutParams/SP_CutParams_date", "CutDateCount", {kLeastInt, kSimDateListSize}};
constexpr Element kDatedGrazeResidual{"QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_date", "Wpas_residual",
                                      kAmount, false};
constexpr Element kGrazeDateCount{
    "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_date", "GrazeDateCount", {kLeastInt, kDatedListSize}};
// The reader uses only the name from this entry and holds each number with CheckAnimalNumber. Both
// go by kMostAnimals, so the domain listed and the one enforced agree.
constexpr Element kGrazeDateAnimals{"QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_date", "GrazeDateAnNo",
                                    kAnimalNumber};
constexpr Element kPhaseCutResidual{"QXsim/MPCutParams_Date", "Residual", kAmount, false};
constexpr Element kPhaseCutCount{"QXsim/MPCutParams_Date", "CutDateCount", {kLeastInt, kSimDateListSize}};
constexpr Element kPhaseCutPaddock{"QXsim/MPCutParams_Date", "PdkNo_cut", {1, kMaxPaddocks}};
constexpr Element kCropResidual{"QXsim/SPcropParams", "Residual", kAmount, false};
constexpr Element kCropSowDay{"QXsim/SPcropParams", "dy_sow", kDayOfMonth};
constexpr Element kCropSowMonth{"QXsim/SPcropParams", "mn_sow", kMonth};
// A paddock number the file gives must name one of the paddocks.
constexpr Element kSinglePaddock{"QXsim/Single_pdk", "Single_pdk", {1, kMaxPaddocks}};
constexpr Element kCropGrazePaddock{"QXsim/CropGrazePdk", "CropGrazePdk", {1, kMaxPaddocks}};

}  // namespace

// Each block starts from the values the model holds, lays the file's elements over them and stores
// the result, so a missing element or section changes nothing. This has to run before
// ReadCuttingGrazingCrops, because ReadSingleGrazing asks for the management option set here.
void ReadOptionsDatesClimate(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    if (const XmlNode n = Child(section, "ClimateParams")) {
        TClimateParams p = sim.Climate->Params();
        ReadFields(n, p, ClimateParamsTable(), ctx);
        // Stored once, after the whole table has been read: a refused element ends the read before
        // the model sees a half-filled record.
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
        ReadFields(n, sim.FGHGfactors, GHGTable(), ctx);
    }
    if (const XmlNode n = Child(section, "Management")) {
        int option = sim.ManOption();
        ReadXmlInteger(n, kManOption.name, option);
        // Unlike ReadChecked, this also checks when the element is absent, and then it is the
        // model's present option that must lie in 0..4. The check stands before the setter so that
        // an option of 5, say, never gets there.
        CheckRange(n, kManOption, option);
        sim.SetManOption(option);
    }
    // Stock options came in with build 70, the several-intakes flags with build 84. A stock element
    // without its inner value leaves the model's value as it was.
    if (ctx.build >= 70) {
        for (int k = 1; k <= kAnimalCategories; ++k) {
            const std::string name = "ManOption_stock" + std::to_string(k);
            const XmlNode outer = Child(section, name);
            // The option sits in an inner element of the same name. Child gives null for a null
            // parent, so a category without an outer element needs no test of its own.
            if (Child(outer, name) != nullptr) {
                int v = sim.GetManOption_stock(k);
                // The numbered name is passed with the bare domain, because the '#' in
                // kStockOption's own name matches no element.
                ReadChecked(outer, name, v, kStockOption.domain, ctx.fs);
                sim.SetManOption_stock(k, v);
            }
            // The flag is looked up in the same outer element but does not depend on the option
            // being there. A file of build 75 has its options read and its flags ignored; one of
            // build 84 has both read.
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

// Two forms of the same switches are accepted, a count or a list with one switch a paddock. The
// count wins: when NoPaddocks is there, the function returns without looking at ImplementPaddock.
void ReadPaddockSwitches(XmlNode section, TQXsim& sim) {
    if (const XmlNode outer = Child(section, "NoPaddocks")) {
        int n = sim.GetNoPaddocks();
        ReadXmlInteger(outer, kNoPaddocks.name, n);
        CheckRange(outer, kNoPaddocks, n);
        // Every switch is written, not just the first n, so paddocks that were on before are
        // turned off. With a count of 3, paddocks 1 to 3 go on and the rest off; a count of 0
        // turns all of them off.
        for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, p <= n);
        return;
    }
    TPdkArrayB on{};
    // The array is filled with the present switches first, because the last loop writes every
    // entry back: one the file's list does not touch must return to the model as it was.
    for (int p = 1; p <= kMaxPaddocks; ++p) on[p] = sim.GetImplementPaddock(p);
    ReadXmlBooleanArray(Child(section, "ImplementPaddock"), "ImplementPaddock", Span(on));
    for (int p = 1; p <= kMaxPaddocks; ++p) sim.SetImplementPaddock(p, on[p]);
}

// ---- Cutting, grazing and crops ----

namespace {

// This and the next four tables each fill one rule's record inside TSP_GrazeParams. Element names
// such as dwt_DeStock and Wpas_residual recur among them, so the parent node handed to ReadFields
// decides which rule is meant.
const std::vector<Field<TSP_GrazeParams_SS>>& SetStockingTable() {
    static const std::vector<Field<TSP_GrazeParams_SS>> t = {
        F("IncludeDeStock", &TSP_GrazeParams_SS::IncludeDeStock),
        F("dwt_DeStock", &TSP_GrazeParams_SS::dwt_DeStock, kAmount),
        F("dwt_ReStock", &TSP_GrazeParams_SS::dwt_ReStock, kAmount),
        F("MinDays_DeStock", &TSP_GrazeParams_SS::MinDays_DeStock, kDayCount),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_VSS>>& VariableStockingTable() {
    static const std::vector<Field<TSP_GrazeParams_VSS>> t = {
        F("vss_interval", &TSP_GrazeParams_VSS::vss_interval, kDayCount),
        F("vss_interval_days", &TSP_GrazeParams_VSS::vss_interval_days),
        F("Residual_vss", &TSP_GrazeParams_VSS::Residual_vss, kAmount),
        F("vss_SD_mx", &TSP_GrazeParams_VSS::vss_SD_mx, kAmount),
        F("Implement_vss_SD_mx", &TSP_GrazeParams_VSS::Implement_vss_SD_mx),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_RG_wt>>& RotationByMassTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_wt>> t = {
        F("dwt_DeStock", &TSP_GrazeParams_RG_wt::dwt_DeStock, kAmount),
        F("dwt_ReStock", &TSP_GrazeParams_RG_wt::dwt_ReStock, kAmount),
        F("Wpas_residual", &TSP_GrazeParams_RG_wt::Wpas_residual, kAmount),
    };
    return t;
}
// Interval_days is no number, whatever its name suggests: without a domain F accepts only a
// switch, a text or a list of paddock switches. The length in days is Interval.
const std::vector<Field<TSP_GrazeParams_RG_time>>& RotationByTimeTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_time>> t = {
        F("Interval_days", &TSP_GrazeParams_RG_time::Interval_days),
        F("Interval", &TSP_GrazeParams_RG_time::Interval, kDayCount),
        F("Wpas_residual", &TSP_GrazeParams_RG_time::Wpas_residual, kAmount),
    };
    return t;
}
const std::vector<Field<TSP_GrazeParams_RG_wt_days>>& RotationByMassDaysTable() {
    static const std::vector<Field<TSP_GrazeParams_RG_wt_days>> t = {
        F("Wpas_graze", &TSP_GrazeParams_RG_wt_days::Wpas_graze, kAmount),
        F("Wresidual", &TSP_GrazeParams_RG_wt_days::Wresidual, kAmount),
        F("days_on_pdk", &TSP_GrazeParams_RG_wt_days::days_on_pdk, kDayCount),
    };
    return t;
}
const std::vector<Field<TMP_GrazeParams_Wt>>& PhaseByMassTable() {
    static const std::vector<Field<TMP_GrazeParams_Wt>> t = {
        F("Wpas_graze", &TMP_GrazeParams_Wt::Wpas_graze, kAmount),
        F("Wpas_residual", &TMP_GrazeParams_Wt::Wpas_residual, kAmount),
        F("Wpas_moveon", &TMP_GrazeParams_Wt::Wpas_moveon, kAmount),
        F("Wpas_crit", &TMP_GrazeParams_Wt::Wpas_crit, kAmount),
        F("ChaseFeed", &TMP_GrazeParams_Wt::ChaseFeed),
    };
    return t;
}
// Remove_Dry_MP_rotation lies in the same element of the file but belongs to the enclosing
// TMP_GrazeParams, which a table over this record cannot reach; ReadRotationPhases reads it
// separately.
const std::vector<Field<TMP_GrazeParams_LeafStage>>& PhaseByLeafStageTable() {
    static const std::vector<Field<TMP_GrazeParams_LeafStage>> t = {
        F("LeafStage", &TMP_GrazeParams_LeafStage::LeafStage, kAmount),
        F("Wpas_graze", &TMP_GrazeParams_LeafStage::Wpas_graze, kAmount),
        F("Wpas_residual", &TMP_GrazeParams_LeafStage::Wpas_residual, kAmount),
        F("Wpas_moveon", &TMP_GrazeParams_LeafStage::Wpas_moveon, kAmount),
        F("Wpas_crit", &TMP_GrazeParams_LeafStage::Wpas_crit, kAmount),
        F("ChaseFeed", &TMP_GrazeParams_LeafStage::ChaseFeed),
    };
    return t;
}
// The day entries must keep kDayOfMonth as their domain: ReadFields recognises a day by it and
// finds the month by swapping "dy" for "mn" in the name. That is how dy_end 31 with mn_end 4 is
// refused, although each passes its own domain.
const std::vector<Field<TMP_CutParams>>& RotationCutTable() {
    static const std::vector<Field<TMP_CutParams>> t = {
        F("Implement", &TMP_CutParams::Implement),
        F("ImplementCut_pdk", &TMP_CutParams::ImplementCut_pdk),
        F("ApplydtRange", &TMP_CutParams::ApplydtRange),
        F("dy_start", &TMP_CutParams::dy_start, kDayOfMonth),
        F("mn_start", &TMP_CutParams::mn_start, kMonth),
        F("dy_end", &TMP_CutParams::dy_end, kDayOfMonth),
        F("mn_end", &TMP_CutParams::mn_end, kMonth),
        F("Wallocate2cut", &TMP_CutParams::Wallocate2cut, kAmount),
        F("Wcut", &TMP_CutParams::Wcut, kAmount),
        F("days2cut", &TMP_CutParams::days2cut, kDayCount),
        F("Residual", &TMP_CutParams::Residual, kAmount),
        F("Return2Litter", &TMP_CutParams::Return2Litter),
    };
    return t;
}
// dy_sow and mn_sow are checked as a pair by ReadFields, against a common year: day 29 with month
// 2 is refused, day 28 is accepted.
const std::vector<Field<TCropGrazeParams>>& CropGrazeTable() {
    static const std::vector<Field<TCropGrazeParams>> t = {
        F("ImplementGrazeCrop", &TCropGrazeParams::ImplementGrazeCrop),
        F("dy_sow", &TCropGrazeParams::dy_sow, kDayOfMonth),
        F("mn_sow", &TCropGrazeParams::mn_sow, kMonth),
        F("Include_graze", &TCropGrazeParams::Include_graze),
        F("Wcrop_graze", &TCropGrazeParams::Wcrop_graze, kAmount),
        F("Wcrop_res", &TCropGrazeParams::Wcrop_res, kAmount),
        F("Wcrop_moveon", &TCropGrazeParams::Wcrop_moveon, kAmount),
        F("Harvest_option", &TCropGrazeParams::Harvest_option, Domain{0, 2}),
        F("days2graze", &TCropGrazeParams::days2graze, kDayCount),
        F("Wcrop_res_brassica", &TCropGrazeParams::Wcrop_res_brassica, kAmount),
    };
    return t;
}

// The check runs whether or not the inner element was there, so the number returned always names a
// paddock from 1 to kMaxPaddocks, even when it is the caller's current one.
int ReadPaddockNumber(XmlNode outer, const Element& e, int current) {
    int v = current;
    ReadXmlInteger(outer, e.name, v);
    CheckRange(outer, e, v);
    return v;
}

// Build 136 divides two layouts. Earlier files give a single residual directly below the node;
// later ones give an option and a child element for the simple and the dated cut. Both work on the
// caller's copy, which goes back to the model when this returns.
void ReadSingleCutting(XmlNode n, TSP_CutParams& c, const ReadContext& ctx) {
    if (ctx.build < 136) {
        // The option changes only together with the residual: an older file without a Residual
        // leaves both as the model has them.
        if (Child(n, "Residual") != nullptr) {
            c.SP_CutOption = 0;
            ReadChecked(n, kOldCutResidual, c.SP_CutParams_simple.Residual, ctx.fs);
        }
        return;
    }
    ReadChecked(n, kSingleCutOption, c.SP_CutOption, ctx.fs);
    ReadXmlBoolean(n, "SP_Return2Litter", c.SP_Return2Litter);
    ReadChecked(Child(n, "SP_CutParams_simple"), kSingleCutResidual, c.SP_CutParams_simple.Residual, ctx.fs);
    if (const XmlNode d = Child(n, "SP_CutParams_date")) {
        auto& dated = c.SP_CutParams_date;
        ReadChecked(d, kDatedCutResidual, dated.Residual, ctx.fs);
        // The count comes before the dates because it sets the length of the span they are read
        // into.
        dated.CutDateCount = ReadDateCount(d, kDatedCutCount, dated.CutDateCount);
        // A count below 1 must not get any further: converted to size_t, -1 would become an
        // enormous span length.
        if (dated.CutDateCount > 0) {
            dated.CutDate[dated.CutDateCount];  // the entries up to the count, written in place below
            // The dates are numbered from 1, so the span starts at entry 1 and entry 0 is left
            // alone. With a count of 3 it covers entries 1, 2 and 3.
            ReadDateList(d, "CutDate",
                         std::span<double>(&dated.CutDate[1], static_cast<std::size_t>(dated.CutDateCount)));
        }
    }
}

// Works on a copy of the whole record and stores it at the end, after every check. Parameters are
// read for all the rules, not just the chosen one; a rule whose element is missing keeps its
// values, since ReadFields returns at once for a null parent.
void ReadSingleGrazing(XmlNode n, TQXsim& sim, const ReadContext& ctx) {
    TSP_GrazeParams g = sim.SP_GrazeParams();
    ReadChecked(n, kSingleGrazeOption, g.SP_GrazeOption, ctx.fs);
    ReadFields(Child(n, "SP_GrazeParams_SS"), g.SP_GrazeParams_SS, SetStockingTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_VSS"), g.SP_GrazeParams_VSS, VariableStockingTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_wt"), g.SP_GrazeParams_RG_wt, RotationByMassTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_time"), g.SP_GrazeParams_RG_time, RotationByTimeTable(), ctx);
    ReadFields(Child(n, "SP_GrazeParams_RG_wt_days"), g.SP_GrazeParams_RG_wt_days, RotationByMassDaysTable(),
               ctx);
    // The rule stocks the paddock to eat it from the mass grazing starts at down to the residual:
    // a residual above that mass would stock it with a negative number of animals.
    const TSP_GrazeParams_RG_wt_days& byMass = g.SP_GrazeParams_RG_wt_days;
    // Compared only when this rule will run, so a file using another rule may carry such a pair
    // unused. Both values are read by now, and either may be the model's own if its element is
    // absent. A residual of 1.5 against a starting mass of 1.2 is refused; equal values pass.
    if (sim.ManOption() == 1 && g.SP_GrazeOption == 4 && byMass.Wresidual > byMass.Wpas_graze)
        Refuse(PathOf(n, "SP_GrazeParams_RG_wt_days") + "/Wresidual",
               ValueText(byMass.Wresidual) + " is above the mass grazing starts at, " +
                   ValueText(byMass.Wpas_graze) + " (element " + PathOf(n, "SP_GrazeParams_RG_wt_days") +
                   "/Wpas_graze): the paddock would be stocked with a negative number of animals");
    if (const XmlNode d = Child(n, "SP_GrazeParams_RG_wt_date")) {
        auto& dated = g.SP_GrazeParams_RG_wt_date;
        ReadChecked(d, kDatedGrazeResidual, dated.Wpas_residual, ctx.fs);
        dated.GrazeDateCount = ReadDateCount(d, kGrazeDateCount, dated.GrazeDateCount);
        const int count = dated.GrazeDateCount;
        if (count > 0) {
            const auto n_ = static_cast<std::size_t>(count);
            dated.GrazeDate[count];  // the entries up to the count, written in place below
            ReadDateList(d, "GrazeDate", std::span<double>(&dated.GrazeDate[1], n_));
            if (ctx.build >= 136) {
                ReadXmlIntegerArray(d, kGrazeDateAnimals.name, std::span<int>(&dated.GrazeDateAnNo[1], n_));
                // Every entry up to the count is checked, including any the file's list was too
                // short to give.
                for (int i = 1; i <= count; ++i)
                    CheckAnimalNumber(d, kGrazeDateAnimals.name, dated.GrazeDateAnNo[i]);
            } else {
                // Older files kept no animal numbers: every date takes the starting herd of system 1.
                const int core = sim.Animals[1]->CoreAnimalType();
                // The type comes from the model and not from an element below d, so the parent is
                // null and the name carries the path. It has to be checked first, because the next
                // line uses it to choose the animal category. System 1 and its starting numbers
                // must therefore already be in the model when an older file gets here.
                CheckRange(nullptr, "qxAnimal/CoreAnimalType", core, 1, kAnimalCategories);
                for (int i = 1; i <= count; ++i) dated.GrazeDateAnNo[i] = sim.GetNoAnimals_init(core, 1);
            }
        }
    }
    sim.SetSP_GrazeParams(g);
}

void ReadRotationPhases(XmlNode section, TQXsim& sim, const TFileProps& props, const ReadContext& ctx) {
    int major, minor, release, build;
    // The four numbers hold nothing until the parse succeeds, so parsed must stay first in the
    // condition below. A version that cannot be parsed is taken to use the present numbering.
    const bool parsed = ParseVersionString(props.vst, major, minor, release, build);
    // Builds up to 5.0.41 numbered the leaf-stage rule 3.
    const bool oldOptionNumbers = parsed && major <= 5 && minor == 0 && release <= 41;
    // The switches have a loop of their own because each lies in an element apart from the phase's
    // parameters: a file may switch a phase on or off without giving parameters for it.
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
        ReadChecked(n, kPhaseGrazeOption, g.MP_GrazeOption, ctx.fs);
        // An option of 3 from version 5.0.41 becomes 4 here, while the same 3 from 5.0.42 stays 3.
        // The range check on the line above sees the number as the file wrote it.
        if (oldOptionNumbers && g.MP_GrazeOption == 3) g.MP_GrazeOption = 4;
        ReadChecked(n, kPhaseStartDay, g.dy_start, ctx.fs);
        ReadChecked(n, kPhaseStartMonth, g.mn_start, ctx.fs);
        // These two are read outside a table, so the pairing ReadFields does by itself has to be
        // asked for, and only once both are read. Day 31 with month 6 is refused here.
        CheckDayOfMonth(n, kPhaseStartDay.name, g.dy_start, kPhaseStartMonth.name, g.mn_start);
        if (const XmlNode f = Child(n, "MP_GrazeParams_FixedTime")) {
            ReadChecked(f, kPhaseDays, g.MP_GrazeParams_FixedTime.DaysOnPdk, ctx.fs);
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

// The two elements are independent: a file may hold either, both or neither. Each record is
// changed as a copy and stored whole, so a refusal part way leaves the model's record untouched.
void ReadRotationCutting(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    if (const XmlNode n = Child(section, "MPCutParams")) {
        TMP_CutParams c = sim.FMP_CutParams;
        ReadFields(n, c, RotationCutTable(), ctx);
        sim.FMP_CutParams = c;
    }
    if (const XmlNode n = Child(section, "MPCutParams_Date")) {
        TMP_CutParams_date c = sim.FMP_CutParams_date;
        c.CutDateCount = ReadDateCount(n, kPhaseCutCount, c.CutDateCount);
        ReadChecked(n, kPhaseCutResidual, c.Residual, ctx.fs);
        ReadXmlBoolean(n, "Return2Litter", c.Return2Litter);
        if (c.CutDateCount > 0) {
            const auto count = static_cast<std::size_t>(c.CutDateCount);
            c.CutDate[c.CutDateCount];  // the entries up to the count, written in place below
            c.PdkNo_cut[c.CutDateCount];
            ReadDateList(n, "CutDate", std::span<double>(&c.CutDate[1], count));
            // Runs parallel to CutDate: entry i is the paddock cut on date i, so both spans have
            // the same start and length.
            ReadXmlIntegerArray(n, kPhaseCutPaddock.name, std::span<int>(&c.PdkNo_cut[1], count));
            // Only the entries the list gives: the model's 0 of the others cuts no paddock.
            const XmlNode list = Child(n, kPhaseCutPaddock.name);
            // Counts the entries actually written in the list. With 5 dates and 3 paddock numbers,
            // entries 1 to 3 are held to 1..kMaxPaddocks and the last two are passed over;
            // checking all five would refuse the 0 that stands for no cut.
            const std::size_t given = list == nullptr ? 0 : SplitXmlList(Text(list), count).size();
            for (std::size_t i = 1; i <= given; ++i)
                CheckRange(n, kPhaseCutPaddock, c.PdkNo_cut[static_cast<int>(i)]);
        }
        sim.FMP_CutParams_date = c;
    }
}

}  // namespace

// Needs the management option in the model already and, for files before build 136, the animals
// too, both for ReadSingleGrazing. props serves only for its version string, which
// ReadRotationPhases uses to tell the old option numbers.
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
        ReadChecked(n, kCropResidual, sim.FSP_CropParams.Residual, ctx.fs);
        ReadChecked(n, kCropSowDay, sim.FSP_CropParams.dy_sow, ctx.fs);
        ReadChecked(n, kCropSowMonth, sim.FSP_CropParams.mn_sow, ctx.fs);
        // Runs after both values are in place, so a file that gives only the day is checked
        // against the month the model already holds.
        CheckDayOfMonth(n, kCropSowDay.name, sim.FSP_CropParams.dy_sow, kCropSowMonth.name,
                        sim.FSP_CropParams.mn_sow);
    }
    // The holding paddock is always the first; the file's value is not used.
    sim.FMP_HoldingPdk = 1;
    ReadRotationPhases(section, sim, props, ctx);
    ReadRotationCutting(section, sim, ctx);
    // The outer element decides whether the number is read at all; without it the model's paddock
    // stays and is not checked.
    if (const XmlNode n = Child(section, "Single_pdk"))
        sim.FSingle_pdk = ReadPaddockNumber(n, kSinglePaddock, sim.FSingle_pdk);
    for (int i = 1; i <= kGrazeCrops; ++i) {
        if (const XmlNode n = Child(section, "CropGrazeParams" + std::to_string(i))) {
            TCropGrazeParams c = sim.GetCropGrazeParams(i);
            ReadFields(n, c, CropGrazeTable(), ctx);
            sim.SetCropGrazeParams(i, c);
        }
    }
    if (const XmlNode n = Child(section, "CropGrazePdk"))
        sim.FCropGrazePdk = ReadPaddockNumber(n, kCropGrazePaddock, sim.FCropGrazePdk);
}

// The paths are written out a second time here and must follow the ones the readers walk, with '#'
// where a number stands. A table that is read but not appended would be missed by the checks that
// go through NumericElements. An entry comes out as, for example, "QXsim/GHGfactors/CH4toCO2e"
// with the domain 0 to 1e5.
void AppendOptionsAndManagement(std::vector<NumericElement>& out) {
    AppendElements(out, "QXsim/ClimateParams", ClimateParamsTable());
    AppendElements(out, "QXsim/ZTOptions", OptionsTable());
    AppendElements(out, "QXsim/GHGfactors", GHGTable());
    Append(out, {kManOption, kStockOption, kSingleCutOption, kSingleGrazeOption, kNoPaddocks});
    AppendElements(out, "QXsim/SPgrazeParams/SP_GrazeParams_SS", SetStockingTable());
    AppendElements(out, "QXsim/SPgrazeParams/SP_GrazeParams_VSS", VariableStockingTable());
    AppendElements(out, "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt", RotationByMassTable());
    AppendElements(out, "QXsim/SPgrazeParams/SP_GrazeParams_RG_time", RotationByTimeTable());
    AppendElements(out, "QXsim/SPgrazeParams/SP_GrazeParams_RG_wt_days", RotationByMassDaysTable());
    Append(out, {kPhaseGrazeOption, kPhaseStartDay, kPhaseStartMonth, kPhaseDays, kSingleCutResidual,
                 kOldCutResidual, kDatedCutResidual, kDatedCutCount, kDatedGrazeResidual, kGrazeDateCount,
                 kGrazeDateAnimals, kPhaseCutResidual, kPhaseCutCount, kPhaseCutPaddock, kCropResidual,
                 kCropSowDay, kCropSowMonth, kSinglePaddock, kCropGrazePaddock});
    AppendElements(out, "QXsim/MPgrazeParams#/MP_GrazeParams_Wt", PhaseByMassTable());
    AppendElements(out, "QXsim/MPgrazeParams#/MP_GrazeParams_LeafStage", PhaseByLeafStageTable());
    AppendElements(out, "QXsim/MPCutParams", RotationCutTable());
    AppendElements(out, "QXsim/CropGrazeParams#", CropGrazeTable());
}

}  // namespace app::simfile

namespace app {

// The air's pressure falls by Patm_sf of its sea-level value a metre of elevation: a fall of all of
// it or more leaves an air of no pressure, whose psychrometric constant is 0 or below and whose
// evaporation has no meaning. A SILO file's elevation takes the place of the section's.
void CheckAirPressure(XmlNode section, const model::TClimate& climate, bool siloElevation) {
    // Each value can lie in its own domain while their product does not work, so the resulting
    // pressure is what is tested. A Patm_sf of 0.0001 at 9000 m is a fall of 0.9 and passes;
    // 0.0002 at 5000 m is a fall of 1, leaves no pressure and is refused.
    if (climate.Patm() > 0) return;
    const model::TClimateParams& p = climate.Params();
    const std::string params = simfile::PathOf(section, "ClimateParams");
    // The refusal is placed on Patm_sf, but the text also says where the elevation came from,
    // since with a SILO file the section's own elevation element is not the one in use. The
    // product is formed in double and cast back to float because ValueText has no form for a
    // double.
    simfile::Refuse(
        params + "/Patm_sf",
        simfile::ValueText(p.Patm_sf) + " a metre, at an elevation of " + simfile::ValueText(p.elevation) +
            " m (" +
            (siloElevation ? std::string("the SILO climate file's") : "element " + params + "/elevation") +
            "), is a fall of " +
            simfile::ValueText(static_cast<float>(static_cast<double>(p.Patm_sf) * p.elevation)) +
            " of the air's pressure at sea level, which leaves it " + simfile::ValueText(climate.Patm()) +
            " Pa; the air's pressure, 101325 Pa x (1 - Patm_sf x elevation), must stay above 0");
}

}  // namespace app
