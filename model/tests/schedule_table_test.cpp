// The defaults of the fertiliser, irrigation and nitrification-inhibitor schedules against a table
// typed independently of the schedule code (schedule_table_data.inc), field by field, for a
// schedule made on its own and for each of the whole farm's four of each kind; and the inhibitor's
// factor over its defaults' course, worked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/schedules.h"
#include "model/sim.h"
#include "model/testing/sim_test_support.h"

using namespace model;
using field_table::Expected;
using field_table::Field;

namespace {

struct ScheduleRow {
    const char* field;
    float value;
};

#include "schedule_table_data.inc"

#define F(member) ZT_FIELD(TFertParams, #member, member)
#define FE(member, el, label) ZT_FIELD(TFertParams, #member "[" label "]", member[el])
#define FEL(member)                                                                         \
    FE(member, elC, "C"), FE(member, elN, "N"), FE(member, elP, "P"), FE(member, elS, "S"), \
        FE(member, elK, "K")

const std::vector<Field<TFertParams>>& FertFields() {
    static const std::vector<Field<TFertParams>> fields = {
        F(FertOption),
        F(Implement),
        FE(Amount, csNO3, "NO3"),
        FE(Amount, csNH4, "NH4"),
        FE(Amount, csPO4, "PO4"),
        FE(Amount, csSO4, "SO4"),
        FE(Amount, csK, "K"),
        F(dy_start),
        F(mn_start),
        F(dy_end),
        F(mn_end),
        F(ApplydtRange),
        F(App_dy),
        F(App_mn),
        F(ApplyDailyEquiv),
        FEL(SoilNuCrit),
        FEL(LeafNuFracCrit),
        F(MinDaysBetweenApp),
        ZT_FIELD(TFertParams, "FertDateCount", FertParams_date.FertDateCount),
    };
    return fields;
}

#define I(member) ZT_FIELD(TIrrigParams, #member, member)

const std::vector<Field<TIrrigParams>>& IrrigFields() {
    static const std::vector<Field<TIrrigParams>> fields = {
        I(IrrigOption),
        I(Implement),
        I(Amount),
        I(dy_start),
        I(mn_start),
        I(dy_end),
        I(mn_end),
        I(ApplydtRange),
        I(RainfallDeficitCrit),
        I(SoilWaterFracCrit),
        I(GLFwaterCrit),
        I(IrrigInterval),
        I(hour_start),
        I(hour_end),
        I(MinDaysBetweenApp),
        ZT_FIELD(TIrrigParams, "IrrigDateCount", IrrigParams_date.IrrigDateCount),
    };
    return fields;
}

#define NI(member) ZT_FIELD(TNitrInhibParams, #member, member)

const std::vector<Field<TNitrInhibParams>>& InhibFields() {
    static const std::vector<Field<TNitrInhibParams>> fields = {
        NI(NI_init), NI(NI_duration), NI(NI_q), NI(App_dy), NI(App_mn), NI(Implement),
    };
    return fields;
}

#undef F
#undef FE
#undef FEL
#undef I
#undef NI

// The table's rows; a field of the record that no row names holds 0.
template <class Rec, std::size_t N>
Expected ExpectedOf(const ScheduleRow (&rows)[N], const std::vector<Field<Rec>>& fields) {
    Expected e;
    for (const Field<Rec>& f : fields) e[f.name] = 0;
    for (const ScheduleRow& r : rows) e[r.field] = r.value;
    return e;
}

template <std::size_t N>
std::vector<std::string> Names(const ScheduleRow (&rows)[N]) {
    std::vector<std::string> names;
    for (const ScheduleRow& r : rows) names.emplace_back(r.field);
    return names;
}

void CompareFert(const std::string& what, const TFertilizer& s) {
    field_table::CompareRecord(what, FertFields(), ExpectedOf(kFertRows, FertFields()), s.Params());
}
void CompareIrrig(const std::string& what, const TIrrigation& s) {
    field_table::CompareRecord(what, IrrigFields(), ExpectedOf(kIrrigRows, IrrigFields()), s.Params());
}
void CompareInhib(const std::string& what, const TNitrifInhib& s) {
    const Expected e = ExpectedOf(kInhibRows, InhibFields());
    field_table::CompareRecord(what, InhibFields(), e, s.Params());
    EXPECT_EQ(s.NI_days(), e.at("NI_days")) << what;
    EXPECT_EQ(s.NI_active(), e.at("NI_active") != 0) << what;
}

}  // namespace

TEST(ScheduleTable, TableCoversEveryFieldOnce) {
    // The fertiliser rows may leave element and species entries out (they are 0).
    field_table::ExpectRowsCoverFields("fertiliser", FertFields(), Names(kFertRows), {}, false);
    field_table::ExpectRowsCoverFields("irrigation", IrrigFields(), Names(kIrrigRows));
    field_table::ExpectRowsCoverFields("inhibitor", InhibFields(), Names(kInhibRows),
                                       {"NI_days", "NI_active"});
}

TEST(ScheduleTable, NewSchedulesHoldTheirDefaults) {
    CompareFert("fertiliser", TFertilizer());
    CompareIrrig("irrigation", TIrrigation());
    CompareInhib("inhibitor", TNitrifInhib());
}

// The farm's four schedules of each kind are the same defaults, after the farm's own set-up.
TEST(ScheduleTable, TheFarmsSchedulesHoldTheirDefaults) {
    const auto sim = TQXsim::Create(0);
    for (int i = 1; i <= kSchedules; ++i) {
        const std::string n = " " + std::to_string(i) + " of the farm";
        CompareFert("fertiliser" + n, *sim->Fertilizer[i]);
        CompareIrrig("irrigation" + n, *sim->Irrigation[i]);
        CompareInhib("inhibitor" + n, *sim->NitrifInhib[i]);
    }
}

// The inhibitor with its defaults, applied on 1 January: its factor on the application day, on
// day 35 and from day 60, when it stops acting.
TEST(ScheduleTable, InhibitorFactorOverItsDefaultCourse) {
    TNitrifInhib ni;
    ni.Params().Implement = true;
    const TDateTime first = simtest::D(2001, 1, 1);
    for (int day = 1; day <= 61; ++day) {
        ni.SetToday(first + day - 1);
        const double f = ni.GetNI_inhib();
        const double expected = day == 1    ? kInhibFactorDay1
                                : day == 35 ? kInhibFactorDay35
                                            : kInhibFactorDay60;
        if (day == 1 || day == 35 || day >= 60) {
            EXPECT_NEAR(f, expected, 1e-6) << "day " << day;
        }
    }
    EXPECT_FALSE(ni.NI_active());
}
