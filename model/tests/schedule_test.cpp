/*
 * Checks three farm schedules, fertiliser, irrigation and nitrification inhibitor, one simulated
 * day at a time and without a farm around them. A test writes the rule through Params(), gives the
 * date with SetToday() and, where the rule depends on conditions, the day's state with SetEnv().
 * For the first two, Apply() then tells whether the rule fired and App() holds the amount for that
 * day. The inhibitor has no such call: SetToday() itself advances its state, and GetNI_inhib()
 * reads the factor. Dates therefore have to be set before anything is asked of a schedule.
 */
#include <gtest/gtest.h>

#include "model/schedules.h"
#include "platform/rtl/dates.h"

using namespace model;
using rtl::EncodeDate;

namespace {

// Switching the schedule on matters as much as the option: with the default Implement of false,
// Apply() returns false whatever the rule says.
void Implement(TFertilizer& f, int option) {
    f.Params().Implement = true;
    f.Params().FertOption = option;
}

}  // namespace

TEST(Fertilizer, Defaults) {
    TFertilizer f;
    const TFertParams& p = f.Params();
    EXPECT_EQ(p.FertOption, 1);
    EXPECT_FALSE(p.Implement);
    EXPECT_FLOAT_EQ(p.Amount[csNH4], 0.003f);
    EXPECT_EQ(p.Amount[csNO3], 0);
    // Day and month are packed into one number as day * 100 + month, so 104 is 1 April, 3011 is 30
    // November and 109 is 1 September.
    EXPECT_EQ(p.dy_start * 100 + p.mn_start, 104);
    EXPECT_EQ(p.dy_end * 100 + p.mn_end, 3011);
    EXPECT_EQ(p.App_dy * 100 + p.App_mn, 109);
    EXPECT_FLOAT_EQ(p.SoilNuCrit[elN], 10);
    EXPECT_FLOAT_EQ(p.LeafNuFracCrit[elN], 0.8f);
    EXPECT_EQ(p.MinDaysBetweenApp, 14);
    EXPECT_EQ(f.Today(), EncodeDate(2000, 1, 1));
    f.SetToday(EncodeDate(2010, 6, 1));
    f.Params().FertOption = 1;
    EXPECT_FALSE(f.Apply());  // not implemented
}

TEST(Fertilizer, TriggersAreStrictAndRespectWindowAndInterval) {
    struct Case {
        const char* what;
        int option;
        TDateTime day;
        Single soilTest, leafFrac;
        bool graze, cut;
        int daysSince;
        bool fires;
    };
    // One day inside and one outside the default window of 1 April to 30 November.
    const TDateTime june = EncodeDate(2010, 6, 15), jan = EncodeDate(2010, 1, 15);
    // Thresholds are strict and the interval is inclusive: a soil test of 9.99 fires against 10
    // while 10 does not, and 14 days since the last application are enough while 13 are not.
    // Grazing and cutting releases fire even at 0 days, so the interval does not hold them back,
    // but grazing still has to fall in the window. Option 7 has every trigger met and must stay
    // silent.
    const Case cases[] = {
        {"soil test below", 1, june, 9.99f, 1, false, false, 14, true},
        {"soil test at threshold", 1, june, 10, 1, false, false, 14, false},
        {"soil test too soon", 1, june, 5, 1, false, false, 13, false},
        {"soil test outside window", 1, jan, 5, 1, false, false, 30, false},
        {"leaf test below", 2, june, 50, 0.79f, false, false, 20, true},
        {"leaf test at threshold", 2, june, 50, 0.8f, false, false, 20, false},
        {"after grazing", 3, june, 50, 1, true, false, 0, true},
        {"after grazing outside window", 3, jan, 50, 1, true, false, 0, false},
        {"no grazing release", 3, june, 50, 1, false, true, 0, false},
        {"after cutting", 4, june, 50, 1, false, true, 0, true},
        {"unknown option", 7, june, 0, 0, true, true, 99, false},
    };
    for (const Case& c : cases) {
        // A fresh schedule for each row keeps amounts from an earlier firing out of App(), which
        // adds up within a day.
        TFertilizer f;
        Implement(f, c.option);
        f.SetToday(c.day);
        TFertEnv env;
        env.SoilNuTest[elN] = c.soilTest;
        env.LeafNuFrac[elN] = c.leafFrac;
        env.RotationReleaseGraze = c.graze;
        env.RotationReleaseCut = c.cut;
        env.DaysSinceApp = c.daysSince;
        f.SetEnv(env);
        EXPECT_EQ(f.Apply(), c.fires) << c.what;
        EXPECT_FLOAT_EQ(f.App()[csNH4], c.fires ? 0.003f : 0) << c.what;
    }
}

TEST(Fertilizer, FixedDayIgnoresWindowAndInterval) {
    TFertilizer f;
    Implement(f, 5);
    f.Params().App_dy = 15;
    f.Params().App_mn = 1;  // outside the 1 April – 30 November window
    TFertEnv env;
    // Zero days since the last application would block a soil test rule, which needs 14.
    env.DaysSinceApp = 0;
    f.SetEnv(env);
    // Day and month alone decide the match, so the rule fires again each year, and only on the
    // 15th.
    for (int year : {2010, 2011, 2012}) {
        f.SetToday(EncodeDate(year, 1, 15));
        EXPECT_TRUE(f.Apply()) << year;
        f.SetToday(EncodeDate(year, 1, 16));
        EXPECT_FALSE(f.Apply()) << year;
    }
}

TEST(Fertilizer, ReleaseDaysMultiplyOnlyWithDailyEquivalent) {
    TFertilizer f;
    Implement(f, 3);
    f.SetToday(EncodeDate(2010, 6, 1));
    TFertEnv env;
    env.RotationReleaseGraze = true;
    env.ReleaseDays = 21;
    f.SetEnv(env);
    ASSERT_TRUE(f.Apply());
    EXPECT_FLOAT_EQ(f.App()[csNH4], 0.003f);
    // Moving to a new day clears App(); on the same day the second firing would add to the first
    // and give 22 * 0.003 instead of 21 * 0.003.
    f.SetToday(EncodeDate(2010, 6, 2));
    f.Params().ApplyDailyEquiv = true;
    ASSERT_TRUE(f.Apply());
    EXPECT_FLOAT_EQ(f.App()[csNH4], 21 * 0.003f);
}

TEST(Fertilizer, DatedListUsesFirstMatchAndStaysWithinCapacity) {
    TFertilizer f;
    Implement(f, 6);
    TFertParams_date& d = f.Params().FertParams_date;
    // The date and amount lists are filled from index 1.
    d.FertDateCount = 3;
    d.FertDate[1] = EncodeDate(2018, 1, 1);
    d.FertDate[2] = EncodeDate(2018, 2, 1) + 0.75;  // time of day is ignored
    d.FertDate[3] = EncodeDate(2018, 2, 1);
    for (int i = 1; i <= 3; ++i) {
        d.FertDateAmount[csNO3][i] = 10.0f * i;
        d.FertDateAmount[csNH4][i] = 1.0f * i;
    }
    f.SetToday(EncodeDate(2018, 2, 1));
    ASSERT_TRUE(f.Apply());
    // Entries 2 and 3 both fall on 1 February. The first match wins, giving 20 and 2, not entry
    // 3's 30 and 3 or the sums 50 and 5.
    EXPECT_FLOAT_EQ(f.App()[csNO3], 20);
    EXPECT_FLOAT_EQ(f.App()[csNH4], 2);
    f.SetToday(EncodeDate(2018, 3, 1));
    EXPECT_FALSE(f.Apply());
    EXPECT_EQ(f.App()[csNO3], 0);

    // A count beyond what the amounts can hold reads no further than they reach.
    d.FertDateCount = kDatedListDates;
    // The date list is longer than the amount list, so this date has a slot but no amount to go
    // with it and must not match.
    d.FertDate[kDatedListSize + 1] = EncodeDate(2018, 3, 1);
    EXPECT_FALSE(f.Apply());
    // The last index that has both a date and an amount still counts.
    d.FertDate[kDatedListSize] = EncodeDate(2018, 3, 1);
    d.FertDateAmount[csNH4][kDatedListSize] = 7;
    ASSERT_TRUE(f.Apply());
    EXPECT_FLOAT_EQ(f.App()[csNH4], 7);
}

TEST(Fertilizer, TwoFiringsOnOneDayAddUp) {
    TFertilizer f;
    // Option 5 fires on the default application day, 1 September, which is the date set below.
    Implement(f, 5);
    f.Params().Amount[csNO3] = 0.001f;
    f.SetToday(EncodeDate(2011, 9, 1));
    ASSERT_TRUE(f.Apply());
    ASSERT_TRUE(f.Apply());
    EXPECT_FLOAT_EQ(f.App()[csNO3], 0.002f);
    EXPECT_FLOAT_EQ(f.App()[csNH4], 0.006f);
    // The total belongs to one date, so a new date starts from zero even before Apply() is called.
    f.SetToday(EncodeDate(2011, 9, 2));
    EXPECT_EQ(f.App()[csNH4], 0);

    TFertilizer copy;
    copy.Assign(&f);
    EXPECT_EQ(copy.Params().FertOption, 5);
    EXPECT_TRUE(copy.Params().Implement);
}

TEST(Irrigation, DefaultsAndInit) {
    TIrrigation s;
    const TIrrigParams& p = s.Params();
    EXPECT_EQ(p.IrrigOption, 1);
    EXPECT_EQ(p.Amount, 50);
    // Packed as day * 100 + month again: 1 November to 30 April, a window that runs over the
    // year's end.
    EXPECT_EQ(p.dy_start * 100 + p.mn_start, 111);
    EXPECT_EQ(p.dy_end * 100 + p.mn_end, 3004);
    EXPECT_EQ(p.RainfallDeficitCrit, 25);
    EXPECT_FLOAT_EQ(p.SoilWaterFracCrit, 0.75f);
    EXPECT_FLOAT_EQ(p.GLFwaterCrit, 0.75f);
    EXPECT_EQ(p.IrrigInterval, 7);
    EXPECT_EQ(p.hour_start, 9);
    EXPECT_EQ(p.hour_end, 12);
    EXPECT_EQ(p.MinDaysBetweenApp, 5);
    EXPECT_EQ(s.Today(), 0);  // no base defaults
    s.SetRainDeficit(40);
    TIrrigation copy;
    copy.Assign(&s);
    EXPECT_EQ(copy.RainDeficit(), 0);  // the deficit is the farm's, not copied
    s.Init();
    EXPECT_EQ(s.RainDeficit(), 0);
}

TEST(Irrigation, Triggers) {
    struct Case {
        const char* what;
        int option;
        TDateTime day;
        Single deficit, paw, glf;
        int daysSince;
        bool fires;
    };
    // With a window that wraps round New Year, December lies inside and July outside.
    const TDateTime dec = EncodeDate(2010, 12, 15), jul = EncodeDate(2010, 7, 15);
    // A deficit of 25.5 fires against 25 but 25 itself does not, and 5 days since the last
    // irrigation are enough while 4 are not. Soil water and stress have to be strictly below 0.75.
    // Option 4 looks at its own interval alone: 7 days reach it even in July, 6 do not in
    // December.
    const Case cases[] = {
        {"deficit above", 1, dec, 25.5f, 1, 1, 5, true},
        {"deficit at threshold", 1, dec, 25, 1, 1, 5, false},
        {"deficit too soon", 1, dec, 60, 1, 1, 4, false},
        {"deficit outside window", 1, jul, 60, 1, 1, 5, false},
        {"soil water below", 2, dec, 0, 0.74f, 1, 9, true},
        {"soil water at threshold", 2, dec, 0, 0.75f, 1, 9, false},
        {"stress below", 3, dec, 0, 1, 0.5f, 9, true},
        {"stress at threshold", 3, dec, 0, 1, 0.75f, 9, false},
        {"interval reached outside window", 4, jul, 0, 1, 1, 7, true},
        {"interval not reached", 4, dec, 0, 1, 1, 6, false},
        {"unknown option", 0, dec, 99, 0, 0, 99, false},
    };
    for (const Case& c : cases) {
        TIrrigation s;
        s.Params().Implement = true;
        s.Params().IrrigOption = c.option;
        s.SetToday(c.day);
        s.SetRainDeficit(c.deficit);
        TIrrigEnv env;
        env.PAWFrac = c.paw;
        env.GLFwater = c.glf;
        env.DaysSinceApp = c.daysSince;
        s.SetEnv(env);
        EXPECT_EQ(s.Apply(), c.fires) << c.what;
        EXPECT_EQ(s.App(), c.fires ? 50 : 0) << c.what;
    }
}

TEST(Irrigation, DatedListIgnoresWindowAndInterval) {
    TIrrigation s;
    s.Params().Implement = true;
    s.Params().IrrigOption = 5;
    TIrrigParams_date& d = s.Params().IrrigParams_date;
    d.IrrigDateCount = 2;
    d.IrrigDate[1] = EncodeDate(2010, 7, 4);
    // A repeated date does not add up: the first entry's 25 is applied and the 40 is passed over.
    d.IrrigDate[2] = EncodeDate(2010, 7, 4);
    d.IrrigDateAmount[1] = 25;
    d.IrrigDateAmount[2] = 40;
    s.SetToday(EncodeDate(2010, 7, 4));
    ASSERT_TRUE(s.Apply());
    EXPECT_EQ(s.App(), 25);
    s.SetToday(EncodeDate(2010, 7, 5));
    EXPECT_FALSE(s.Apply());
    EXPECT_EQ(s.App(), 0);
    d.IrrigDateCount = 1'000'000;  // larger than the list: searched only as far as it holds
    EXPECT_FALSE(s.Apply());
}

TEST(NitrifInhib, WearsOffOverItsDuration) {
    TNitrifInhib ni;
    ni.Params().Implement = true;
    const TDateTime start = EncodeDate(2010, 1, 1);
    // The day before the application date there is no action yet, and a factor of 1 means no
    // inhibition.
    ni.SetToday(start - 1);
    EXPECT_FALSE(ni.NI_active());
    EXPECT_EQ(ni.GetNI_inhib(), 1);
    // Runs ten days past the duration of 60 to show that the factor stays at 1 once the action has
    // ended.
    for (int day = 1; day <= 70; ++day) {
        ni.SetToday(start + day - 1);
        const Single f = ni.GetNI_inhib();
        if (day == 1) {
            EXPECT_NEAR(f, 0.2002222, 1e-6);
        }
        if (day == 35) {
            EXPECT_NEAR(f, 0.4722222, 1e-6);
        }
        if (day < 60) {
            // The factor climbs from NI_init to 1 as init + (1 - init) * (day / duration)^q, with
            // the application day as day 1. Day 35 gives 0.2 + 0.8 * (35 / 60)^2 = 0.4722222. On
            // day 60 the formula reaches 1 and the action is already over, so it lasts 59 days.
            EXPECT_NEAR(f, 0.2 + 0.8 * (day / 60.0) * (day / 60.0), 1e-6) << day;
            EXPECT_TRUE(ni.NI_active()) << day;
        } else {
            EXPECT_EQ(f, 1) << day;
            EXPECT_FALSE(ni.NI_active()) << day;
        }
    }
    EXPECT_EQ(ni.NI_days(), 0);
    // Next year it starts again.
    ni.SetToday(EncodeDate(2011, 1, 1));
    EXPECT_NEAR(ni.GetNI_inhib(), 0.2 + 0.8 / 3600.0, 1e-6);
}

// The day count must follow the date, not the number of SetToday() calls. Counting calls would
// give the three paddocks different factors on one day and use up the 60 days in about 20.
TEST(NitrifInhib, SharedScheduleCountsOneDayPerDate) {
    // Three paddocks share one schedule: each passes the same day to it.
    TNitrifInhib ni;
    ni.Params().Implement = true;
    const TDateTime start = EncodeDate(2010, 1, 1);
    for (int day = 1; day <= 61; ++day) {
        Single f[3];
        for (Single& x : f) {
            ni.SetToday(start + day - 1);
            x = ni.GetNI_inhib();
        }
        EXPECT_EQ(f[0], f[1]) << day;
        EXPECT_EQ(f[0], f[2]) << day;
        if (day == 35) {
            EXPECT_NEAR(f[0], 0.4722222, 1e-6);
        }
        if (day >= 60) {
            EXPECT_EQ(f[0], 1) << day;
        }
    }
}

TEST(NitrifInhib, NotImplementedOrOutsideActionGivesOne) {
    TNitrifInhib ni;
    EXPECT_FLOAT_EQ(ni.Params().NI_init, 0.2f);
    EXPECT_EQ(ni.Params().NI_duration, 60);
    EXPECT_FLOAT_EQ(ni.Params().NI_q, 2);
    ni.SetToday(EncodeDate(2010, 1, 1));  // the state runs even when not implemented
    EXPECT_TRUE(ni.NI_active());
    // The action is running, but a schedule that is not implemented still reports no inhibition.
    EXPECT_EQ(ni.GetNI_inhib(), 1);
    TNitrifInhib idle;
    idle.Params().Implement = true;
    idle.SetToday(EncodeDate(2010, 5, 1));
    EXPECT_EQ(idle.GetNI_inhib(), 1);
    // Init keeps the action running.
    ni.Params().Implement = true;
    ni.SetToday(EncodeDate(2010, 1, 2));
    ni.Init();
    // Day 1 was counted while the schedule was switched off, so 2 January is day 2, and Init()
    // does not set the count back.
    EXPECT_EQ(ni.NI_days(), 2);
    EXPECT_TRUE(ni.NI_active());
}
