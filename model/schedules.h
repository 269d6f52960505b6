#pragma once
// The management schedules the whole farm consults each day: when and how much mineral N
// fertiliser to apply, when and how much to irrigate, and how strongly a nitrification inhibitor
// slows nitrification while it wears off.
#include <cstdint>

#include "model/component.h"

namespace model {

// Room for dates in a dated list; only the first kDatedListSize of them can carry an amount.
// A list takes memory only up to the last date written (a file's lists are short, and every
// paddock's schedules have one), and reads 0 beyond it.
constexpr int kDatedListDates = 54900;
using TScheduleDateArray = RFillArray<TDateTime, 1, kDatedListDates>;

struct TFertParams_date {
    TScheduleDateArray FertDate{};
    TCSNDateArrayS FertDateAmount{};  // NO3 and NH4 amount of each dated entry
    int FertDateCount = 0;

    bool operator==(const TFertParams_date&) const = default;
};

struct TFertParams {
    int FertOption = 0;  // 1 soil test, 2 leaf test, 3 after grazing, 4 after cutting, 5 fixed day, 6 dated
    bool Implement = false;
    TCSArrayS Amount{};
    int dy_start = 0, mn_start = 0, dy_end = 0, mn_end = 0;
    bool ApplydtRange = false;
    int App_dy = 0, App_mn = 0;
    bool ApplyDailyEquiv = false;
    TElArrayS SoilNuCrit{};
    TElArrayS LeafNuFracCrit{};
    int MinDaysBetweenApp = 0;
    TFertParams_date FertParams_date{};

    bool operator==(const TFertParams&) const = default;
};

struct TFertEnv {
    TElArrayS SoilNuTest{};
    TElArrayS LeafNuFrac{};
    bool RotationReleaseCut = false;
    bool RotationReleaseGraze = false;
    int ReleaseDays = 0;
    int DaysSinceApp = 0;
};

class TFertilizer : public TQXclass {
public:
    TFertilizer();

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void SetToday(TDateTime date) override;

    // Whether the schedule fires today; when it does, today's amounts are added to App.
    bool Apply();

    const TFertParams& Params() const { return FParams; }
    TFertParams& Params() { return FParams; }
    void SetParams(const TFertParams& value) { FParams = value; }
    const TFertEnv& Env() const { return FEnv; }
    void SetEnv(const TFertEnv& value) { FEnv = value; }
    const TCSArrayS& App() const { return FApp; }

private:
    TFertParams FParams;
    TFertEnv FEnv;
    TCSArrayS FApp{};
};

struct TIrrigParams_date {
    TScheduleDateArray IrrigDate{};
    int IrrigDateCount = 0;
    TDateArrayS IrrigDateAmount{};  // mm

    bool operator==(const TIrrigParams_date&) const = default;
};

struct TIrrigParams {
    int IrrigOption = 0;  // 1 rainfall deficit, 2 soil water, 3 plant stress, 4 interval, 5 dated
    bool Implement = false;
    int Amount = 0;  // mm
    int dy_start = 0, mn_start = 0, dy_end = 0, mn_end = 0;
    bool ApplydtRange = false;
    int RainfallDeficitCrit = 0;
    Single SoilWaterFracCrit = 0;
    Single GLFwaterCrit = 0;
    int IrrigInterval = 0;
    int hour_start = 0, hour_end = 0;
    int MinDaysBetweenApp = 0;
    TIrrigParams_date IrrigParams_date{};

    bool operator==(const TIrrigParams&) const = default;
};

struct TIrrigEnv {
    Single PAWFrac = 0;
    Single GLFwater = 0;
    int DaysSinceApp = 0;
};

class TIrrigation : public TQXclass {
public:
    TIrrigation();

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void Init() override;
    void SetToday(TDateTime date) override;

    // Whether the schedule fires today; when it does, today's amount (mm) is in App.
    bool Apply();

    const TIrrigParams& Params() const { return FParams; }
    TIrrigParams& Params() { return FParams; }
    void SetParams(const TIrrigParams& value) { FParams = value; }
    const TIrrigEnv& Env() const { return FEnv; }
    void SetEnv(const TIrrigEnv& value) { FEnv = value; }
    Single App() const { return FApp; }
    Single RainDeficit() const { return FRainDeficit; }
    void SetRainDeficit(Single value) { FRainDeficit = value; }

private:
    TIrrigParams FParams;
    TIrrigEnv FEnv;
    Single FApp = 0;
    Single FRainDeficit = 0;
};

struct TNitrInhibParams {
    Single NI_init = 0;   // factor on the application day's start
    int NI_duration = 0;  // days of action
    Single NI_q = 0;      // shape of the recovery
    int App_dy = 0, App_mn = 0;
    bool Implement = false;

    bool operator==(const TNitrInhibParams&) const = default;
};

class TNitrifInhib : public TQXclass {
public:
    TNitrifInhib();

    void Assign(const TQXclass* source) override;
    void SetDefs() override;
    void Init() override;
    // Ends any action still running: a new run starts with no inhibitor applied, whatever the
    // previous run's last days left (Init alone keeps the action).
    void StartRun();
    // Advances the inhibitor by one day per distinct date: one schedule serves every paddock
    // that uses it, and each of them passes the same day.
    void SetToday(TDateTime date) override;

    // The nitrification factor of today (1 = no inhibition); ends the action once it has run
    // its course.
    Single GetNI_inhib();

    const TNitrInhibParams& Params() const { return FParams; }
    TNitrInhibParams& Params() { return FParams; }
    void SetParams(const TNitrInhibParams& value) { FParams = value; }
    int NI_days() const { return FNI_days; }
    bool NI_active() const { return FNI_active; }

private:
    TNitrInhibParams FParams;
    Single Fsf = 1;
    int FNI_days = 0;
    bool FNI_active = false;
    bool FCounted = false;  // a day has been counted since the last Init
    int64_t FLastCountedDay = 0;
};

}  // namespace model
