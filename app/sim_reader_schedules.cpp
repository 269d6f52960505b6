// Fertiliser, irrigation and nitrification-inhibitor schedules, the paddocks that take part in
// each, and the fire parameters.
#include "app/sim_reader_fields.h"

namespace app::simfile {

using namespace model;

namespace {

// Each row ties an element name to a member of TFertParams and, where one is given, the range its
// value must keep. ReadFields reads by this table and AppendSchedules lists the numeric elements
// from it, so a row added here reaches both. The table is built on the first call and handed out
// by reference from then on.
const std::vector<Field<TFertParams>>& FertTable() {
    using P = TFertParams;
    static const std::vector<Field<P>> t = {
        F("FertOption", &P::FertOption, Domain{0, 6}),
        F("Implement", &P::Implement),
        F("Amount", &P::Amount, kAmount),
        F("dy_start", &P::dy_start, kDayOfMonth),
        F("mn_start", &P::mn_start, kMonth),
        F("dy_end", &P::dy_end, kDayOfMonth),
        F("mn_end", &P::mn_end, kMonth),
        F("ApplydtRange", &P::ApplydtRange),
        F("App_dy", &P::App_dy, kDayOfMonth),
        F("App_mn", &P::App_mn, kMonth),
        F("ApplyDailyEquiv", &P::ApplyDailyEquiv),
        F("SoilNuCrit", &P::SoilNuCrit, kAmount),
        F("LeafNuFracCrit", &P::LeafNuFracCrit, kFraction),
        F("MinDaysBetweenApp", &P::MinDaysBetweenApp, kDayCount),
    };
    return t;
}

// The day and month window has the same element names and ranges as in FertTable; the trigger
// levels, the interval and the hours belong to irrigation alone.
const std::vector<Field<TIrrigParams>>& IrrigTable() {
    using P = TIrrigParams;
    static const std::vector<Field<P>> t = {
        F("IrrigOption", &P::IrrigOption, Domain{0, 5}),
        F("Implement", &P::Implement),
        F("Amount", &P::Amount, kAmount),
        F("dy_start", &P::dy_start, kDayOfMonth),
        F("mn_start", &P::mn_start, kMonth),
        F("dy_end", &P::dy_end, kDayOfMonth),
        F("mn_end", &P::mn_end, kMonth),
        F("ApplydtRange", &P::ApplydtRange),
        F("RainfallDeficitCrit", &P::RainfallDeficitCrit, kAmount),
        F("SoilWaterFracCrit", &P::SoilWaterFracCrit, kFraction),
        F("GLFwaterCrit", &P::GLFwaterCrit, kFraction),
        F("IrrigInterval", &P::IrrigInterval, kDayCount),
        F("hour_start", &P::hour_start, kHour),
        F("hour_end", &P::hour_end, kHour),
        F("MinDaysBetweenApp", &P::MinDaysBetweenApp, kDayCount),
    };
    return t;
}

// An inhibitor has a single application day and month, with no start and end window and no dated
// list, so this table covers all that is read for it.
const std::vector<Field<TNitrInhibParams>>& InhibitorTable() {
    using P = TNitrInhibParams;
    static const std::vector<Field<P>> t = {
        F("NI_init", &P::NI_init, kFraction), F("NI_duration", &P::NI_duration, kDayCount),
        F("NI_q", &P::NI_q, kExponent),       F("App_dy", &P::App_dy, kDayOfMonth),
        F("App_mn", &P::App_mn, kMonth),      F("Implement", &P::Implement),
    };
    return t;
}

// A row can judge only its own value. The rule that joins be_COx and be_CH4 therefore stands in
// CheckFireShares, which has to run after these fields are read.
const std::vector<Field<TFireParams>>& FireTable() {
    using P = TFireParams;
    // The ash's N per unit of its carbon joins the soil's organic matter, which holds no more N than
    // carbon.
    static const std::vector<Field<P>> t = {
        F("ImplementFire", &P::ImplementFire),      F("FireFreq", &P::FireFreq, Domain{1, 1000}),
        F("Fire_yr_ref", &P::Fire_yr_ref, kYear),   F("Fire_dy", &P::Fire_dy, kDayOfMonth),
        F("Fire_mn", &P::Fire_mn, kMonth),          F("FireRandom", &P::FireRandom),
        F("eps_fire", &P::eps_fire, kFraction),     F("be_CH4", &P::be_CH4, kFraction),
        F("be_COx", &P::be_COx, kFraction),         F("be_N2O", &P::be_N2O, kFraction),
        F("fN_ash", &P::fN_ash, kNutrientToCarbon), F("gam_ash", &P::gam_ash, kFraction),
    };
    return t;
}

// A fire sends the carbon it burns to the air as carbon oxides and methane, by the shares be_COx and
// be_CH4, and the rest, 1 - be_COx - be_CH4, to the soil as ash: shares above 1 together would make
// the ash negative, taking carbon and nitrogen out of the soil's inert pool and sending more carbon
// to the air than burnt. Shares that no fire uses are left as they are.
void CheckFireShares(XmlNode n, const TFireParams& p) {
    if (!p.ImplementFire) return;
    // With be_COx 0.7 and be_CH4 0.2 the ash keeps 0.1 and the shares pass; with 0.7 and 0.4 the
    // rest is -0.1 and they are refused. Exactly 0 is allowed. be_N2O takes no part in the sum, as
    // it is no share of the carbon.
    if (1 - static_cast<long double>(p.be_COx) - p.be_CH4 >= 0) return;
    Refuse(PathOf(n, "be_CH4"),
           ValueText(p.be_CH4) + ", with be_COx " + ValueText(p.be_COx) + " (element " + PathOf(n, "be_COx") +
               "), sends more than all the carbon a fire burns to the air: the ash's share, "
               "1 - be_COx - be_CH4, must not be below 0");
}

// The lower bound lets zero and negative counts through, and ReadFertDates takes both as an empty
// list. The upper bound keeps the count within the size of the dated list.
constexpr Element kFertDateCount{
    "QXsim/Fertilizer#/FertParams_date", "FertDateCount", {kLeastInt, kDatedListSize}};
constexpr Element kFertNO3{"QXsim/Fertilizer#/FertParams_date", "FertDateAmount_csNO3", kAmount, false};
constexpr Element kFertNH4{"QXsim/Fertilizer#/FertParams_date", "FertDateAmount_csNH4", kAmount, false};
constexpr Element kIrrigDateCount{
    "QXsim/Irrigation#/IrrigParams_date", "IrrigDateCount", {kLeastInt, kDatedListSize}};
// Amounts are written as whole millimetres.
constexpr Element kIrrigAmount{"QXsim/Irrigation#/IrrigParams_date", "IrrigDateAmount", kAmount};

// Fills the dated part of a schedule's parameters in place. The count comes first because it sets
// how many dates and amounts are read; without the element, or with a count of 0 or less, the
// dates and amounts already in f stay as they are.
void ReadFertDates(XmlNode d, TFertParams_date& f, const ReadContext& ctx) {
    if (d == nullptr) return;
    f.FertDateCount = ReadDateCount(d, kFertDateCount, f.FertDateCount);
    if (f.FertDateCount <= 0) return;
    const auto n = static_cast<std::size_t>(f.FertDateCount);
    f.FertDate[f.FertDateCount];  // the list's entries up to the count, written in place below
    // The lists count from 1, so the span starts at entry 1: a count of 3 covers FertDate[1] to
    // FertDate[3].
    ReadDateList(d, "FertDate", std::span<double>(&f.FertDate[1], n));
    for (const auto& [e, species] : {std::pair{kFertNO3, csNO3}, std::pair{kFertNH4, csNH4}}) {
        const std::span<float> amounts(&f.FertDateAmount[species][1], n);
        ReadXmlSingleArray(d, e.name, amounts, ctx.fs);
        // The check covers all n amounts of the species as they now stand in f, after the read has
        // written them there.
        for (const float a : amounts) CheckValues(d, e.name, a, e.domain);
    }
}

void ReadIrrigDates(XmlNode d, TIrrigParams_date& r) {
    if (d == nullptr) return;
    r.IrrigDateCount = ReadDateCount(d, kIrrigDateCount, r.IrrigDateCount);
    if (r.IrrigDateCount <= 0) return;
    const auto n = static_cast<std::size_t>(r.IrrigDateCount);
    r.IrrigDate[r.IrrigDateCount];  // the list's entries up to the count, written in place below
    ReadDateList(d, "IrrigDate", std::span<double>(&r.IrrigDate[1], n));
    // Amounts are written as whole millimetres and kept as Singles.
    std::vector<int> mm(n);
    // The present amounts seed the integer buffer, and the cast drops their fraction: 12.7 becomes
    // 12. mm counts from 0 and the schedule's list from 1, hence the + 1.
    for (std::size_t i = 0; i < n; ++i) mm[i] = static_cast<int>(r.IrrigDateAmount[static_cast<int>(i) + 1]);
    const XmlNode list = Child(d, kIrrigAmount.name);
    // Counts the amounts the file really gives, 0 when the element is absent. The loop below
    // indexes mm with it, so it must not exceed n.
    const std::size_t read = list == nullptr ? 0 : SplitXmlList(Text(list), n).size();
    ReadXmlIntegerArray(d, kIrrigAmount.name, std::span<int>(mm));
    // Only amounts given in the file are checked and copied back. With three dates and two amounts
    // written, a third amount of 12.7 stays 12.7, though mm holds 12 for it.
    for (std::size_t i = 0; i < read; ++i) {
        CheckRange(d, kIrrigAmount, mm[i]);
        r.IrrigDateAmount[static_cast<int>(i) + 1] = static_cast<float>(mm[i]);
    }
}

// The flags are read over a copy of the present set, and target is assigned only once the read has
// returned, so an exception on the way leaves it unchanged.
void ReadPaddockSet(XmlNode section, const char* name, TPdkArrayB& target) {
    TPdkArrayB work = target;
    ReadXmlBooleanArray(Child(section, name), name, Span(work));
    target = work;
}

}  // namespace

// Each schedule found is handled alike: its present parameters are copied, the file's values are
// read over the copy, and the copy is stored last. A schedule without an element is skipped and
// keeps its settings. Numbers run from 1 in both the element names and the simulation's arrays.
void ReadSchedulesAndFire(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    for (int i = 1; i <= kSchedules; ++i) {
        const XmlNode n = Child(section, "Fertilizer" + std::to_string(i));
        if (n == nullptr) continue;
        TFertParams p = sim.Fertilizer[i]->Params();
        ReadFields(n, p, FertTable(), ctx);
        ReadFertDates(Child(n, "FertParams_date"), p.FertParams_date, ctx);
        // Storing comes after the single fields and the dated list, so the schedule receives both
        // together.
        sim.Fertilizer[i]->SetParams(p);
    }
    ReadPaddockSet(section, "ImplementFert", sim.ImplementFert);
    ReadXmlBoolean(Child(section, "BulkNuTest"), "BulkNuTest", sim.BulkNuTest);
    ReadXmlBoolean(Child(section, "BulkNuApp"), "BulkNuApp", sim.BulkNuApp);
    for (int i = 1; i <= kSchedules; ++i) {
        const XmlNode n = Child(section, "Irrigation" + std::to_string(i));
        if (n == nullptr) continue;
        TIrrigParams p = sim.Irrigation[i]->Params();
        ReadFields(n, p, IrrigTable(), ctx);
        ReadIrrigDates(Child(n, "IrrigParams_date"), p.IrrigParams_date);
        sim.Irrigation[i]->SetParams(p);
    }
    ReadPaddockSet(section, "ImplementIrrig", sim.ImplementIrrig);
    for (int i = 1; i <= kSchedules; ++i) {
        const XmlNode n = Child(section, "NI_inhibition" + std::to_string(i));
        if (n == nullptr) continue;
        TNitrInhibParams p = sim.NitrifInhib[i]->Params();
        ReadFields(n, p, InhibitorTable(), ctx);
        // Inhibitors are stored by assigning through Params(), which relies on it returning a
        // reference; with a returned copy the values would be lost.
        sim.NitrifInhib[i]->Params() = p;
    }
    ReadPaddockSet(section, "ImplementNI", sim.ImplementNI);
    if (const XmlNode n = Child(section, "FireParams")) {
        TFireParams p = sim.FFireParams;
        ReadFields(n, p, FireTable(), ctx);
        // p began as the simulation's present fire settings, so the shares are judged as the whole
        // set about to be stored, before the assignment below.
        CheckFireShares(n, p);
        sim.FFireParams = p;
    }
}

// Lists the numeric elements from the same tables and constants the readers use, which keeps names
// and ranges in step. The # stands where the reader puts the schedule number. Date lists and
// paddock sets are not added here.
void AppendSchedules(std::vector<NumericElement>& out) {
    AppendElements(out, "QXsim/Fertilizer#", FertTable());
    Append(out, {kFertDateCount, kFertNO3, kFertNH4});
    AppendElements(out, "QXsim/Irrigation#", IrrigTable());
    Append(out, {kIrrigDateCount, kIrrigAmount});
    AppendElements(out, "QXsim/NI_inhibition#", InhibitorTable());
    AppendElements(out, "QXsim/FireParams", FireTable());
}

}  // namespace app::simfile
