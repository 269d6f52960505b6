// The analog clock (hit tests, clicks, the hand animation on the fake clock, painting and the
// style presets) and the time picker drop-down (its text, mask, arrow keys, typing and pop-up).
#include "fixture.h"
#include "grid/dropdowns/time_picker_drop_down.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/timers.h"

#include <QImage>
#include <cmath>
#include <numbers>
#include <vector>

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// The result is a time of day with no date part and zero milliseconds. Tests compare it with
// EXPECT_EQ, with no tolerance, so a clock or picker must land on exactly the value this encoding
// gives.
rtl::TDateTime At(int h, int m, int s = 0) {
    return rtl::EncodeTime(h, m, s, 0);
}

int MinuteOf(rtl::TDateTime t) {
    return rtl::DecodeTime(t).minute;
}

// The clock is 180 by 180 in every test that doesn't resize it, which puts the centre at (90, 90)
// and the dial's radius at 80. The pixel constants and the factors of 80 further down all rest on
// that size.
class ClockTest : public DropDownFixture {
protected:
    void SetUp() override {
        DropDownFixture::SetUp();
        clock = new TZvWatch(form.get());
        clock->SetParent(form.get());
        clock->SetBounds(200, 50, 180, 180);
        // Counts the notifications, not the time changes. Several tests call SetTime first and
        // still expect 0 or 1 here, so setting the time from code must stay silent.
        clock->OnChange = [this](TControl*) { ++changes; };
    }
    void Click(int x, int y) {
        uitest::MouseDown(clock, x, y);
        uitest::MouseUp(clock, x, y);
    }
    // A plain face: only what a test turns on is drawn in a colour of its own.
    void PlainFace() {
        // Both hands become white and their shadows, the ticks, the border, the centre point, the
        // numbers and the AM/PM box go away. A test that then colours one part red can take every
        // red pixel as belonging to that part.
        TWatchAppearance& a = clock->Appearance();
        a.SetTickMarks(tmNone);
        a.SetBorderWidth(0);
        a.SetHourPointerShadow(clNone);
        a.SetMinutePointerShadow(clNone);
        a.SetCenterPointSize(0);
        a.SetHourPointer(0xFFFFFF);
        a.SetMinutePointer(0xFFFFFF);
        clock->SetShowNumbers(false);
        clock->SetShowAMPM(false);
    }
    QImage Painted() {
        // Invalidate marks the whole control, so this is a full repaint, unlike the refresh that
        // SetTime asks for by itself. The copy keeps the returned image unchanged when the clock
        // paints again, which a before-and-after comparison needs.
        clock->Invalidate();
        clock->Update();
        uitest::Flush();
        return clock->Surface().copy();
    }
    // Colours given to the clock have red in the low byte, so 0x0000FF is the red looked for here.
    // The limits leave out soft edges: red blended half with white has green and blue near 128 and
    // doesn't count.
    static bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
    TZvWatch* clock = nullptr;
    int changes = 0;
};

TEST_F(ClockTest, ClicksAroundTheCentreGiveTheQuarterMinutes) {
    // 180 x 180: the dial is 160 across, centred at (90, 90).
    struct Case {
        int X, Y, Minute;
    };
    // Each point lies 60 pixels from the centre, inside the dial, straight right, down, left and
    // up. Only the conversion is checked here and nothing is clicked.
    for (const Case& c : {Case{150, 90, 15}, Case{90, 150, 30}, Case{30, 90, 45}, Case{90, 30, 0}}) {
        SCOPED_TRACE(c.Minute);
        EXPECT_EQ(clock->XYToMinute(c.X, c.Y), c.Minute);
    }
    // Without animation the hand is at its goal as soon as the click returns, so the minute can be
    // read at once.
    clock->Animation = false;
    // These points are 85 pixels from the centre, just past the radius of 80. Twelve o'clock is
    // missing because a click there may also move the hour, which
    // AClickAtTwelveOutsideTheDialRoundsToTheNearHour covers.
    for (const Case& c : {Case{175, 90, 15}, Case{90, 175, 30}, Case{5, 90, 45}}) {
        SCOPED_TRACE(c.Minute);
        Click(c.X, c.Y);
        EXPECT_EQ(MinuteOf(clock->Time()), c.Minute) << "a click outside the dial sets the minute";
    }
}

TEST_F(ClockTest, BesideTwelveTheHourIsZeroInTheMorningAndTwelveInTheAfternoon) {
    // The two points lie 4 pixels left and right of the vertical, about 4 degrees off twelve. Both
    // must round to the same hour, so the left one may not come out as 11 or 12.
    for (int x : {86, 94}) EXPECT_EQ(clock->XYToHour(x, 30), 0);
    clock->SetTime(At(15, 0));
    EXPECT_FALSE(clock->AM());
    // The same points now mean noon, because the half of the day comes from the time the clock
    // holds and not from the position. In the same way three o'clock reads as 15 on the next line.
    for (int x : {86, 94}) EXPECT_EQ(clock->XYToHour(x, 30), 12);
    EXPECT_EQ(clock->XYToHour(150, 90), 15);
}

TEST_F(ClockTest, AClickAtTwelveOutsideTheDialRoundsToTheNearHour) {
    clock->Animation = false;
    struct Case {
        int H, M, WantH;
    };
    // The click always gives minute 0, so the hour has to be chosen: 10:45 is nearer to 11:00 and
    // moves on, 10:20 is nearer to 10:00 and stays.
    for (const Case& c : {Case{10, 45, 11}, Case{10, 20, 10}}) {
        SCOPED_TRACE(c.M);
        clock->SetTime(At(c.H, c.M));
        // The point is 86 pixels above the centre and so outside the dial, where a click sets the
        // minute instead of the hour.
        Click(90, 4);
        EXPECT_EQ(clock->Time(), At(c.WantH, 0));
    }
}

TEST_F(ClockTest, TheMorningAfternoonBoxSwitchesTheHourWithOneChange) {
    clock->SetTime(At(9, 30));
    ASSERT_TRUE(clock->AM());
    // Paint before reading the rectangle, so that it belongs to a face that has already been drawn
    // with its box.
    Painted();
    const TRect box = clock->GetAMPMRect();
    Click((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    EXPECT_EQ(clock->Time(), At(21, 30));
    EXPECT_FALSE(clock->AM());
    // Press and release together raise one notification, and the SetTime at the start raised none.
    EXPECT_EQ(changes, 1);
}

// Each state gets two clicks, one inside the dial at 60 pixels from the centre and one outside at
// 85, because the two set different parts of the time and both have to be refused.
TEST_F(ClockTest, ReadOnlyAndLiveClocksIgnoreClicks) {
    clock->Animation = false;
    clock->SetTime(At(4, 10));
    clock->ReadOnly = true;
    Click(150, 90);
    Click(175, 90);
    EXPECT_EQ(clock->Time(), At(4, 10));
    clock->ReadOnly = false;
    clock->Settings().SetAuto(true);
    const rtl::TDateTime live = clock->Time();
    Click(150, 90);
    Click(175, 90);
    EXPECT_EQ(clock->Time(), live);
    clock->Settings().SetAuto(false);
    // The count also covers the calls made from code: neither SetTime nor switching Auto on and
    // off may raise a change.
    EXPECT_EQ(changes, 0);
}

TEST_F(ClockTest, KeysStepHoursAndMinutesWithTheirWraps) {
    clock->Animation = false;
    struct Case {
        rtl::TDateTime From;
        std::uint16_t Key;
        rtl::TDateTime To;
    };
    // Page Up and Page Down step the hour and keep the minute, wrapping between 23 and 0. Left and
    // Right step the minute and carry into the hour, so 5:00 goes back to 4:59 and 0:00 to 23:59.
    // 'A' and 'P' move by twelve hours only when the time is in the other half of the day, and a
    // key without a meaning, such as 'X', changes nothing.
    const Case cases[] = {
        {At(5, 10), VK_PRIOR, At(6, 10)}, {At(23, 10), VK_PRIOR, At(0, 10)}, {At(5, 10), VK_NEXT, At(4, 10)},
        {At(0, 10), VK_NEXT, At(23, 10)}, {At(5, 10), VK_HOME, At(12, 10)},  {At(5, 10), VK_LEFT, At(5, 9)},
        {At(5, 0), VK_LEFT, At(4, 59)},   {At(0, 0), VK_LEFT, At(23, 59)},   {At(5, 10), VK_RIGHT, At(5, 11)},
        {At(5, 59), VK_RIGHT, At(6, 0)},  {At(5, 40), VK_END, At(6, 0)},     {At(15, 10), 'A', At(3, 10)},
        {At(3, 10), 'P', At(15, 10)},     {At(3, 10), 'A', At(3, 10)},       {At(3, 10), 'X', At(3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " at " << c.From);
        clock->SetTime(c.From);
        clock->HandleKey(c.Key);
        EXPECT_EQ(clock->Time(), c.To);
    }
    clock->Settings().SetAuto(true);
    const rtl::TDateTime live = clock->Time();
    clock->HandleKey(VK_PRIOR);
    EXPECT_EQ(clock->Time(), live) << "a live clock ignores keys";
    clock->Settings().SetAuto(false);
}

// The minutes the hand shows, one entry per change, while the fake clock runs the animation.
std::vector<int> RunAnimation(TZvWatch* clock) {
    // The clock is advanced one millisecond at a time and the minute read after each, so separate
    // steps of the hand become separate entries. The starting minute is not recorded, and a hand
    // that never moves gives an empty list. The 5000 ms limit ends the loop even if the animation
    // doesn't, so callers that care check Animating() afterwards.
    std::vector<int> seen;
    int last = MinuteOf(clock->Time());
    for (int ms = 0; ms < 5000 && clock->Animating(); ++ms) {
        uitest::FakeClock().Advance(1);
        const int m = MinuteOf(clock->Time());
        if (m != last) seen.push_back(m);
        last = m;
    }
    return seen;
}

TEST_F(ClockTest, AnAnimatedMoveDeceleratesAndChangesOnceOnArrival) {
    clock->SetTime(At(8, 10));
    clock->SetMinute(50);
    // The steps fit a tenth of the distance left, rounded, but at least one minute. From 10 to 50
    // there are 40 left, so the hand goes 4 to 14; 36 left gives 4 again, 32 left gives 3. From 37
    // on, with 13 or fewer left, it moves one minute at a time, which the loop below adds.
    std::vector<int> want{14, 18, 21, 24, 27, 29, 31, 33, 35, 37, 38, 39};
    for (int m = 40; m <= 50; ++m) want.push_back(m);
    EXPECT_EQ(RunAnimation(clock), want);
    EXPECT_FALSE(clock->Animating());
    // The hand shows 23 different minutes on its way, but only the arrival is notified.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clock->Time(), At(8, 50));
}

TEST_F(ClockTest, AnAnimationFactorBelowOneCountsAsOne) {
    // The factor divides the distance left, so a factor of one covers all 40 minutes in a single
    // step and 50 is the only entry. Zero and negative values have to behave the same way.
    for (int factor : {0, -3}) {
        SCOPED_TRACE(factor);
        // Puts the hand back to 10 for each factor, since otherwise the second round would start
        // at 50 with nothing to animate.
        clock->SetTime(At(8, 10));
        clock->SetAnimationFactor(factor);
        clock->SetMinute(50);
        EXPECT_EQ(RunAnimation(clock), std::vector<int>{50});
    }
}

TEST_F(ClockTest, QuarterHourTicksShowOnlyTheQuarterNumbers) {
    PlainFace();
    TFont f;
    f.Assign(clock->Appearance().HourFont());
    f.SetColor(0x0000FF);
    f.SetSize(10);
    clock->Appearance().SetHourFont(f);
    clock->SetShowNumbers(true);
    // The tick setting also decides which numbers are drawn: with tmQuartHours only 3, 6, 9 and 12
    // appear, with tmAll all twelve.
    for (TTickMarks ticks : {tmQuartHours, tmAll}) {
        SCOPED_TRACE(ticks);
        clock->Appearance().SetTickMarks(ticks);
        const QImage img = Painted();
        for (int i = 1; i <= 12; ++i) {
            // Near where the number is centred.
            const double th = i * 30 * std::numbers::pi / 180;
            // The angle runs clockwise from twelve, so x takes the sine and y the negative cosine.
            // For 3 the point is (154, 90), for 12 it is (90, 26). The distance 64 is 0.8 of the
            // radius.
            const int cx = 90 + static_cast<int>(std::lround(64 * std::sin(th)));
            const int cy = 90 - static_cast<int>(std::lround(64 * std::cos(th)));
            bool red = false;
            // The search square reaches 8 pixels each way. Neighbouring numbers are about 33
            // pixels apart, so the squares don't overlap and a number can't be credited to the
            // hour beside it.
            for (int y = cy - 8; y <= cy + 8; ++y)
                for (int x = cx - 8; x <= cx + 8; ++x) red = red || IsRed(img.pixel(x, y));
            EXPECT_EQ(red, ticks == tmAll || i % 3 == 0) << i;
        }
    }
}

TEST_F(ClockTest, AtNineThirtyTheHourHandLiesAlong285Degrees) {
    PlainFace();
    clock->Appearance().SetHourPointer(0x0000FF);
    // The hour hand moves on with the minutes: 9 times 30 degrees is 270, and half an hour adds
    // 15, which makes 285.
    clock->SetTime(At(9, 30));
    const QImage img = Painted();
    // The hand's direction from 12 o'clock, clockwise.
    const double ux = std::sin(285 * std::numbers::pi / 180), uy = -std::cos(285 * std::numbers::pi / 180);
    int count = 0;
    double reach = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            if (!IsRed(img.pixel(x, y))) continue;
            // Half a pixel is added to measure from the middle of the pixel. The offset is then
            // split into the part along the hand's direction and the distance sideways from its
            // line.
            const double dx = x + 0.5 - 90, dy = y + 0.5 - 90;
            const double along = dx * ux + dy * uy, across = std::abs(dx * uy - dy * ux);
            EXPECT_LE(across, 3.5) << x << "," << y;
            // The hand may stick out behind the centre by a tenth of the radius, 8 pixels, with 3
            // more for soft edges.
            EXPECT_GE(along, -0.1 * 80 - 3) << x << "," << y;
            reach = std::max(reach, along);
            ++count;
        }
    // The checks in the loop run only for red pixels and would all pass on an image without any,
    // so a minimum number is required.
    EXPECT_GT(count, 40);
    EXPECT_NEAR(reach, 0.5 * 80, 3) << "the tip at half the radius";
}

TEST_F(ClockTest, BorderWidthZeroDrawsNoOutline) {
    PlainFace();
    clock->Appearance().SetBorderColor(0x0000FF);
    // Width 4 comes first to show that the probed pixel, 80 to the right of the centre, really
    // lies on the ring. Without it the check for width 0 could pass by looking in the wrong place.
    for (int width : {4, 0}) {
        SCOPED_TRACE(width);
        clock->Appearance().SetBorderWidth(width);
        const QImage img = Painted();
        EXPECT_EQ(IsRed(img.pixel(170, 90)), width > 0) << "the ring at the radius";
    }
}

TEST_F(ClockTest, APngFaceIsNotStretchedAndABitmapIsWithItsCornerColourTransparent) {
    PlainFace();
    // At midnight both hands point straight up, away from all the pixels probed below.
    clock->SetTime(At(0, 0));
    // The picture is blue with a green lower right quarter, so a probe tells both whether the
    // picture is there and at what scale. Its top-left pixel is blue, which makes blue the
    // transparent colour of the bitmap.
    QImage q(20, 20, QImage::Format_RGB32);
    q.fill(qRgb(0, 0, 255));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) q.setPixel(x, y, qRgb(0, 255, 0));
    auto isGreen = [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60; };
    auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };

    TPngImage png;
    png.SetImage(q);
    clock->Appearance().Picture().SetGraphic(&png);
    QImage img = Painted();
    EXPECT_TRUE(isBlue(img.pixel(3, 3)));
    EXPECT_TRUE(isGreen(img.pixel(15, 15)));
    EXPECT_FALSE(isGreen(img.pixel(150, 150))) << "drawn at its own size";

    TBitmap bmp;
    bmp.LoadFromImage(q);
    clock->Appearance().Picture().SetGraphic(&bmp);
    img = Painted();
    // Stretching 20 pixels over 180 is a factor of 9, so (150, 150) shows source pixel (16, 16),
    // which is green, and (40, 40) shows (4, 4), which would be blue if it were drawn.
    EXPECT_TRUE(isGreen(img.pixel(150, 150))) << "stretched over the control";
    EXPECT_FALSE(isBlue(img.pixel(40, 40))) << "the top-left colour is transparent";
}

TEST_F(ClockTest, AHandRefreshLeavesTheFacesPixelsAlone) {
    clock->SetTime(At(9, 30));
    const QImage before = Painted();
    clock->SetTime(At(2, 5));
    // Painted() is avoided here on purpose, because it would invalidate the whole control. Only
    // the refresh that SetTime itself asked for may run.
    uitest::Flush();
    const QImage after = clock->Surface().copy();
    int changed = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 180; ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            ++changed;
            // Every changed pixel has to lie within 60 of the centre, so the outer part of the
            // face must come through the refresh untouched.
            EXPECT_LT(std::hypot(x - 90.0, y - 90.0), 0.75 * 80) << x << "," << y;
        }
    EXPECT_GT(changed, 0) << "the hands moved";
}

// ---- presets ------------------------------------------------------------------------------------

TEST_F(ClockTest, EachStyleWritesItsPreset) {
    struct Case {
        TWatchStyle Style;
        TColor Background, BackgroundTo;
        TWatchShape Shape;
        TPointerStyle Pointer;
        TTickMarks Ticks;
        int CentreSize;
        const char* HourFace;
        bool AMPM, Numbers;  // AMPM for wsTower: as it was (true)
    };
    // wsClassic can't be the first row: a new clock already has that style, and writing the
    // current style does nothing. The centre size of 50 for wsSports depends on the clock's size
    // and holds for the 180 pixels set in SetUp.
    const Case cases[] = {
        {wsTower, 0xB1F0FE, 0x5BCCE8, wsRect, psPointer, tmHours, 6, "Century", true, false},
        {wsFluorescent, 0x000000, 0x000000, wsRoundRect, psLine, tmHours, 20, "MS Sans Serif", false, false},
        {wsEmerald, 0x3AE800, 0x000000, wsRect, psPointer, tmHours, 16, "MS Sans Serif", false, false},
        {wsBlueStar, 0xFFD5D5, 0xA00000, wsRoundRect, psPointer, tmAll, 4, "MS Sans Serif", true, true},
        {wsFuchsia, 0x000000, 0x000000, wsRect, psLine, tmQuartHours, 20, "MS Sans Serif", false, false},
        {wsBlack, 0x202020, clNone, wsCircle, psLine, tmAll, 4, "Century Gothic", false, true},
        {wsBlackWhite, 0xFFFFFF, clNone, wsCircle, psPointer, tmQuartHours, 8, "Century Gothic", false, true},
        {wsGray, 0xD1D1D1, 0x6C6C6C, wsCircle, psLine, tmAll, 4, "Comic Sans MS", true, true},
        {wsSuperNova, 0xFFFFFF, 0xD1D3D3, wsCircle, psLine, tmAll, 10, "Tahoma", false, false},
        {wsSports, 0x000000, clNone, wsCircle, psLine, tmQuartHours, 50, "Times New Roman", false, true},
        {wsSmooth, 0xFFFFFF, 0xABB0B1, wsCircle, psLine, tmQuartHours, 6, "Times New Roman", false, true},
        {wsClassic, 0xFFFFFF, clNone, wsCircle, psLine, tmAll, 4, "Comic Sans MS", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        // Every round starts with the box shown. That gives wsTower, which leaves the setting
        // alone, a known value, and a false in the table can only come from the preset itself.
        clock->SetShowAMPM(true);
        clock->SetStyle(c.Style);
        const TWatchAppearance& a = clock->Appearance();
        EXPECT_EQ(a.BackgroundColor(), c.Background);
        EXPECT_EQ(a.BackgroundColorTo(), c.BackgroundTo);
        EXPECT_EQ(a.Shape(), c.Shape);
        EXPECT_EQ(a.PointerStyle(), c.Pointer);
        EXPECT_EQ(a.TickMarks(), c.Ticks);
        EXPECT_EQ(a.CenterPointSize(), c.CentreSize);
        EXPECT_EQ(a.HourFont().Name(), QLatin1String(c.HourFace));
        EXPECT_EQ(clock->ShowAMPM(), c.AMPM);
        EXPECT_EQ(clock->ShowNumbers(), c.Numbers);
    }
}

TEST_F(ClockTest, ANewClockIsClassicWithoutItsValuesAndTheFontColourOutlivesAStyle) {
    EXPECT_EQ(clock->Style(), wsClassic);
    clock->SetStyle(wsClassic);
    EXPECT_EQ(clock->Appearance().HourFont().Name(), QLatin1String("Tahoma"))
        << "writing the current style does nothing";
    // The detour through another style is needed to make the second wsClassic a real change, so
    // that its preset is written at last.
    clock->SetStyle(wsTower);
    clock->SetStyle(wsClassic);
    EXPECT_EQ(clock->Appearance().HourFont().Name(), QLatin1String("Comic Sans MS"));
    EXPECT_EQ(clock->Appearance().HourFont().Color(), static_cast<TColor>(0xFF000008));
}

TEST_F(ClockTest, SizeDependentPresetsFollowTheClockAndStopAt255) {
    struct Case {
        int Side, HourMark, MinuteMark, Centre;
    };
    // Scaled from 180 to 1200 pixels, the values 40, 60 and 50 would become about 267, 400 and
    // 333. All three are held at 255.
    for (const Case& c : {Case{180, 40, 60, 50}, Case{1200, 255, 255, 255}}) {
        SCOPED_TRACE(c.Side);
        // The size is set before the styles, so that the presets are written for the size under
        // test.
        clock->SetBounds(0, 0, c.Side, c.Side);
        clock->SetStyle(wsClassic);
        clock->SetStyle(wsSuperNova);
        EXPECT_EQ(clock->Appearance().HourMarkLength(), c.HourMark);
        EXPECT_EQ(clock->Appearance().MinuteMarkLength(), c.MinuteMark);
        clock->SetStyle(wsSports);
        EXPECT_EQ(clock->Appearance().CenterPointSize(), c.Centre);
    }
}

TEST_F(ClockTest, EachLookWritesItsColours) {
    struct Case {
        TRUVIduze Style;
        TColor Background, BackgroundTo, Hands, Second, Shadows, AMPM;
    };
    const Case cases[] = {
        {tsOffice2003Blue, 0xFFD2AF, 0xFFD2AF, 0xD68759, 0xFFFFFF, 0xFFFFFF, 0xD68759},
        {tsOffice2003Classic, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x808080, 0xFFFFFF, 0x808080},
        {tsOffice2007Luna, 0xFFEFE3, 0xFFEFE3, 0x723708, 0x723708, 0xFFFFFF, 0xF0DED0},
        {tsWindowsXP, clBtnFace, clBtnFace, 0x000000, 0x000000, 0xFFFFFF, clBtnFace},
        {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFEDF9A, 0xFEDF9A, 0xFFFFFF, 0xFFFDF9},
        {tsOffice2010Silver, 0xFFFFFF, 0xFFFFFF, 0xD2CDC8, 0xD2CDC8, 0xC0C0C0, 0xEDE5E0},
        {tsOffice2010Black, 0xBFBFBF, 0xBFBFBF, 0x6D6D6D, 0x6D6D6D, 0xFFFFFF, 0x919191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        clock->SetComponentStyle(c.Style);
        const TWatchAppearance& a = clock->Appearance();
        EXPECT_EQ(a.BackgroundColor(), c.Background);
        EXPECT_EQ(a.BackgroundColorTo(), c.BackgroundTo);
        EXPECT_EQ(a.HourPointer(), c.Hands);
        EXPECT_EQ(a.MinuteColor(), c.Hands);
        EXPECT_EQ(a.SecondPointer(), c.Second);
        EXPECT_EQ(a.HourPointerShadow(), c.Shadows);
        EXPECT_EQ(a.AMPMColor(), c.AMPM);
        EXPECT_EQ(a.HourFont().Color(), static_cast<TColor>(0x000000));
    }
    // This look gives the hour font a light colour, so the black expected after the next look must
    // have been written by it and can't be left over from the rows above.
    clock->SetComponentStyle(tsOffice2007Obsidian);
    EXPECT_EQ(clock->Appearance().HourFont().Color(), static_cast<TColor>(0xF2F1F0));
    // Appearance() gives access to the live object, which the next look changes, so comparing
    // needs a real copy. The lambda fills it with Assign and still lets the result be const.
    const TWatchAppearance before = [&] {
        TWatchAppearance copy;
        copy.Assign(clock->Appearance());
        return copy;
    }();
    clock->SetComponentStyle(tsOffice2013Gray);
    EXPECT_EQ(clock->Appearance().BackgroundColor(), before.BackgroundColor())
        << "only the fonts and the outer ring";
    EXPECT_EQ(clock->Appearance().HourFont().Color(), static_cast<TColor>(0x000000));
    EXPECT_EQ(clock->Appearance().AMPMFont().Color(), static_cast<TColor>(0x000000));
    EXPECT_EQ(clock->Appearance().CenterPointOuterBorderColor(), static_cast<TColor>(0x000000));
}

// ---- the time picker ----------------------------------------------------------------------------

class TimePickerTest : public DropDownFixture {
protected:
    void SetUp() override {
        DropDownFixture::SetUp();
        picker = CreateDropDown<TRozOzodUvovizUzirAror>(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(10, 60, 120, 21);
        picker->SetTabStop(true);
        // PressKey names no target, so the picker has to hold the focus for the keys to reach it.
        picker->SetFocus();
    }
    TRozOzodUvovizUzirAror* picker = nullptr;
};

TEST_F(TimePickerTest, ANewPickerShowsMidnight) {
    EXPECT_EQ(picker->EditText(), QLatin1String("00:00:00"));
    EXPECT_EQ(picker->Time(), 0.0);
}

TEST_F(TimePickerTest, ShowSecondsRewritesTheTextAndKeepsTheSeconds) {
    picker->SetTime(At(13, 45, 10));
    EXPECT_EQ(picker->EditText(), QLatin1String("13:45:10"));
    picker->SetShowSeconds(false);
    EXPECT_EQ(picker->EditText(), QLatin1String("13:45"));
    // The seconds come back from the stored time. If hiding them had read the shorter text back as
    // the time, the 10 seconds would be lost here.
    picker->SetShowSeconds(true);
    EXPECT_EQ(picker->EditText(), QLatin1String("13:45:10"));
    EXPECT_EQ(picker->Time(), At(13, 45, 10));
}

TEST_F(TimePickerTest, ArrowKeysStepThePartUnderTheCaret) {
    int changes = 0;
    picker->OnTimeChange = [&](TControl*) { ++changes; };
    struct Case {
        rtl::TDateTime From;
        int Caret;
        int Key;
        rtl::TDateTime To;
    };
    // In the text, positions 0, 4 and 7 fall in the hour, the minute and the second. Down counts
    // up and Up counts down, and each part wraps by itself without a carry: Up on 12:00 gives
    // 12:59, not 11:59, unlike the Left key on the clock.
    const Case cases[] = {
        {At(23, 10, 0), 0, Qt::Key_Down, At(0, 10, 0)},
        {At(12, 30, 0), 7, Qt::Key_Up, At(12, 30, 59)},
        {At(12, 0, 0), 4, Qt::Key_Up, At(12, 59, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caret);
        picker->SetTime(c.From);
        picker->SetSel(c.Caret, c.Caret);
        uitest::PressKey(c.Key);
        EXPECT_EQ(picker->Time(), c.To);
        EXPECT_EQ(picker->SelStart(), c.Caret);
    }
    // Each of the three rounds makes one SetTime call and one key press, and the two together may
    // raise only one change.
    EXPECT_EQ(changes, 3);
    // With the caret in the hour, a Down that still stepped would give 13:59, so the unchanged
    // time below shows that Alt suppresses the step.
    picker->SetSel(0, 0);
    uitest::PressKey(Qt::Key_Down, Qt::AltModifier);
    uitest::Flush();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->Time(), At(12, 59, 0)) << "Alt+Down only opens";
    picker->HideDropDown(true);
}

TEST_F(TimePickerTest, ATypedTimeIsTakenOnceComplete) {
    picker->SetEditorEnabled(true);
    picker->SetFocus();
    picker->SetSel(0, 0);
    // Selects all eight characters of the mask, so that Delete clears every digit and typing
    // starts at the first place.
    picker->SetSel(0, 8);
    uitest::PressKey(Qt::Key_Delete);
    for (char c : std::string("07050")) {
        // The digit goes along both as a key code and as text. After each of these five digits the
        // text is still incomplete, so the time has to stay at its initial zero; the sixth digit
        // completes it.
        uitest::PressKey(Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
        EXPECT_EQ(picker->Time(), 0.0) << picker->EditText().toStdString();
    }
    uitest::PressKey(Qt::Key_9, Qt::NoModifier, "9");
    EXPECT_EQ(picker->EditText(), QLatin1String("07:05:09"));
    EXPECT_EQ(picker->Time(), At(7, 5, 9));
}

TEST_F(TimePickerTest, ATypedTimeOutOfRangeLeavesTheTimeWithoutRaising) {
    picker->SetEditorEnabled(true);
    picker->SetTime(At(8, 20));
    // Each text is complete but breaks one part: the hour, the minute, then the second. The old
    // time must survive as a whole, with no valid part of the refused text taken over.
    for (const char* text : {"25:10:00", "10:61:00", "10:10:75"}) {
        SCOPED_TRACE(text);
        EXPECT_NO_THROW(picker->SetRawText(QLatin1String(text)));
        EXPECT_EQ(picker->Time(), At(8, 20));
    }
}

TEST_F(TimePickerTest, OpeningWithATextTheParserRefusesShowsTheClockAtTime) {
    picker->SetEditorEnabled(true);
    picker->SetTime(At(8, 20));
    // One digit and blanks make no time, so Time() stays at 8:20 and the pop-up has to start from
    // that instead of from the text.
    picker->SetRawText(QStringLiteral("1 :  :  "));
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->Watch()->Time(), At(8, 20));
    picker->HideDropDown(true);
}

TEST_F(TimePickerTest, EscapeAfterClickingAnotherHourGivesTheTextBack) {
    picker->SetText(QStringLiteral("10:15:00"));
    EXPECT_EQ(picker->Time(), At(10, 15));
    picker->Animation = false;
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    TZvWatch* w = picker->Watch();
    EXPECT_EQ(w->Time(), At(10, 15));
    const TPoint c = w->Centre();
    // A point 40 pixels right of the centre is inside the dial and picks the hour at three
    // o'clock. The pop-up opened with a morning time, so that means 3 and not 15.
    uitest::MouseDown(w, c.X + 40, c.Y);
    uitest::MouseUp(w, c.X + 40, c.Y);
    // Stops the test if the click did nothing, since the checks after closing would then pass
    // without anything having been restored.
    ASSERT_EQ(rtl::DecodeTime(w->Time()).hour, 3);
    // Passing true cancels: the text, the picker's time and the clock in the pop-up all return to
    // their state at opening. Passing false, as in the later tests, takes over the clock's time.
    picker->HideDropDown(true);
    EXPECT_EQ(picker->EditText(), QLatin1String("10:15:00"));
    EXPECT_EQ(picker->Time(), At(10, 15));
    EXPECT_EQ(w->Time(), At(10, 15));
}

TEST_F(TimePickerTest, EscapeGivesBackTheTimeThePopupOpenedWithAlsoAfterSetTime) {
    picker->Animation = false;
    picker->SetTime(At(14, 35));
    ASSERT_EQ(picker->EditText(), QLatin1String("14:35:00"));
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    TZvWatch* w = picker->Watch();
    const TPoint c = w->Centre();
    uitest::MouseDown(w, c.X + 40, c.Y);
    uitest::MouseUp(w, c.X + 40, c.Y);
    ASSERT_EQ(rtl::DecodeTime(w->Time()).hour, 15);
    // Here the real key closes the pop-up instead of a direct HideDropDown(true), and the time
    // came from SetTime instead of a text. The way back has to work for both.
    uitest::PressKey(Qt::Key_Escape);
    uitest::Flush();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->EditText(), QLatin1String("14:35:00"));
    EXPECT_EQ(picker->Time(), At(14, 35));
}

TEST_F(TimePickerTest, KeysOnThePopupGoToTheClockAndArrowsStayOffTheEdit) {
    picker->Animation = false;
    picker->SetTime(At(9, 0));
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    std::uint16_t key = VK_PRIOR;
    picker->DropDownFormKeyDown(key, 0);
    EXPECT_EQ(picker->Watch()->Time(), At(10, 0));
    // The caret is put in the minute so that a Down wrongly passed to the edit would show up as
    // 9:01.
    picker->SetSel(4, 4);
    key = VK_DOWN;
    picker->DropDownFormKeyDown(key, 0);
    // While the pop-up is open the clock already stands at 10:00 and the picker's own time is
    // still 9:00. Only closing with false, below, carries the new time over.
    EXPECT_EQ(picker->Time(), At(9, 0)) << "Down without Alt does not step the edit's minute";
    EXPECT_EQ(picker->Watch()->Time(), At(10, 0));
    picker->HideDropDown(false);
    EXPECT_EQ(picker->Time(), At(10, 0));
    EXPECT_EQ(picker->EditText(), QLatin1String("10:00:00"));
}

TEST_F(TimePickerTest, TheTimeFieldFollowsTheClockAndTheClockTheField) {
    // Set before the pop-up opens, so that the field is there when it is shown.
    picker->ShowTimePicker = true;
    picker->SetTime(At(6, 40, 0));
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    ASSERT_NE(picker->TimePicker(), nullptr);
    EXPECT_EQ(picker->TimePicker()->Time(), At(6, 40, 0));
    // What the field reports after the user changed it.
    TDateTimePicker* field = picker->TimePicker();
    field->SetTime(At(7, 5, 0));
    // The handler is called by hand to stand in for the user's edit, and calling one that was
    // never assigned would fail, so its presence is checked first.
    ASSERT_TRUE(field->OnChange);
    field->OnChange(field);
    EXPECT_EQ(picker->Watch()->Time(), At(7, 5, 0));
    // The edit's text follows the field at once, while the pop-up is still open; the picker's time
    // is checked after closing.
    EXPECT_EQ(picker->EditText(), QLatin1String("07:05:00"));
    picker->HideDropDown(false);
    EXPECT_EQ(picker->Time(), At(7, 5, 0));
}

}  // namespace
