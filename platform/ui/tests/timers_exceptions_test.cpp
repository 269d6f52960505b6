/*
 * Checks how timers and exceptions behave when handlers run from the message loop or from Qt. The
 * timer tests drive a shared fake clock by hand, so each expected tick time is exact; one test
 * swaps in the system clock and must put the fake one back. The exception tests install a handler
 * that collects message texts, then make paint, key, posted-message and timer handlers throw and
 * check that later work still arrives. The last tests cover controls freed while their own or
 * their parent's events are being handled, and an exception handler that itself throws.
 */
#include "harness.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm());
        c = new TLogControl(form.get());
        c->SetParent(form.get());
        c->Watched = {WM_TIMER};
        // Runs inside the delivery of the message, so the recorded time is the clock at that tick,
        // relative to `start`, and not the time at which Advance ends.
        c->Before = [this](TMessage& m) {
            if (m.Msg == WM_TIMER) fired.push_back({m.WParam, GetTickCount() - start});
        };
        start = GetTickCount();
    }
    std::unique_ptr<TForm> form;
    TLogControl* c = nullptr;
    std::uint32_t start = 0;
    std::vector<std::pair<WPARAM, std::uint32_t>> fired;
};

TEST_F(TimerTest, TimersFireByIdAtTheirTimes) {
    SetTimer(c, 7, 100);
    SetTimer(c, 8, 250);
    uitest::FakeClock().Advance(99);
    EXPECT_TRUE(fired.empty());
    // Moves from 99 to 550 in one call, yet the ticks must come in due order with their own times.
    // At 500 both timers are due, and 7 comes before 8.
    uitest::FakeClock().Advance(451);
    EXPECT_EQ(fired, (std::vector<std::pair<WPARAM, std::uint32_t>>{
                         {7, 100}, {7, 200}, {8, 250}, {7, 300}, {7, 400}, {7, 500}, {8, 500}}));
    EXPECT_EQ(GetTickCount() - start, 550u);
    KillTimer(c, 7);
    KillTimer(c, 8);
}

TEST_F(TimerTest, KillingATimerStopsItAndSettingItAgainRestartsIt) {
    SetTimer(c, 1, 100);
    uitest::FakeClock().Advance(150);
    EXPECT_TRUE(KillTimer(c, 1));
    EXPECT_FALSE(KillTimer(c, 1));
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(fired.size(), 1u);
    SetTimer(c, 2, 100);
    uitest::FakeClock().Advance(60);
    // The clock stands at 710 here, so the next tick moves from 750 to 810. The check at 770 would
    // see a second tick if the first schedule had survived.
    SetTimer(c, 2, 100);  // same id: starts over
    uitest::FakeClock().Advance(60);
    EXPECT_EQ(fired.size(), 1u);
    uitest::FakeClock().Advance(40);
    EXPECT_EQ(fired.back(), (std::pair<WPARAM, std::uint32_t>{2, 810}));
    // Destroying the window ends its timers.
    delete c;
    // `c` dangles from here on; only `fired`, which belongs to the fixture, may still be read.
    uitest::FakeClock().Advance(1000);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimerTest, VeryShortIntervalsAreRaisedToTenMilliseconds) {
    SetTimer(c, 3, 1);
    uitest::FakeClock().Advance(35);
    // Ticks at 10, 20 and 30 fit into 35 ms; an interval of 1 taken literally would give 35.
    EXPECT_EQ(fired.size(), 3u);
    KillTimer(c, 3);
}

TEST_F(TimerTest, TimerComponentFiresWhileEnabledAndReenablingDoesNotRestart) {
    TTimer timer(nullptr);
    std::vector<std::uint32_t> ticks;
    timer.SetInterval(100);
    timer.SetOnTimer([&](TTimer*) { ticks.push_back(GetTickCount() - start); });
    uitest::FakeClock().Advance(60);
    timer.SetEnabled(true);  // already running: keeps its schedule
    timer.SetInterval(100);
    uitest::FakeClock().Advance(60);
    // The clock is at 120. Had either call at 60 restarted the timer, the first tick would be due
    // at 160 and the list would be empty.
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{100}));
    timer.SetEnabled(false);
    uitest::FakeClock().Advance(500);
    EXPECT_EQ(ticks.size(), 1u);
    timer.SetEnabled(true);  // a real restart: one interval from now
    uitest::FakeClock().Advance(99);
    EXPECT_EQ(ticks.size(), 1u);
    uitest::FakeClock().Advance(1);
    // Disabled at 120 and enabled again at 620, so the tick is due at 720.
    EXPECT_EQ(ticks.back(), 720u);
}

TEST_F(TimerTest, SleepAndNowFollowTheClock) {
    const double before = Now();
    Sleep(86400000 / 2);  // half a day; nothing fires during a sleep
    SetTimer(c, 9, 10);
    // Now() counts in days: 43,200,000 ms is 0.5. The tolerance of 1e-9 day is under a tenth of a
    // millisecond.
    EXPECT_NEAR(Now() - before, 0.5, 1e-9);
    EXPECT_TRUE(fired.empty());
    KillTimer(c, 9);
}

TEST_F(TimerTest, ProductionTimersRunFromTheQtEventLoop) {
    // The system clock with a QTimer behind it: the timer fires while Qt's loop runs.
    SetClock(nullptr);
    SetTimer(c, 11, 10);
    QElapsedTimer guard;
    guard.start();
    while (fired.empty() && guard.elapsed() < 120000)  // a bound for a failure only
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    KillTimer(c, 11);
    // Restored before the ASSERT, which leaves the test on failure and would otherwise leave later
    // tests on the system clock.
    SetClock(&uitest::FakeClock());
    ASSERT_FALSE(fired.empty());
    // Only the id is checked: `start` was read from the fake clock, so the recorded time means
    // nothing here.
    EXPECT_EQ(fired[0].first, 11u);
}

class ExceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetExceptionHandler(
            [this](const QString& message, std::exception_ptr) { reported.push_back(message); });
        form.reset(uitest::NewForm());
        c = new TLogControl(form.get());
        c->SetParent(form.get());
        c->SetBounds(0, 0, 50, 50);
        c->SetFocus();
    }
    // The handler captures `this`, and `reported` is destroyed before `form`, so it must be
    // removed before the members go.
    void TearDown() override { SetExceptionHandler(nullptr); }
    std::unique_ptr<TForm> form;
    TLogControl* c = nullptr;
    QStringList reported;
};

TEST_F(ExceptionTest, PaintHandlerFailureReachesTheApplicationAndPaintingGoesOn) {
    bool fail = true;
    c->OnPaint = [&](TCanvas& canvas) {
        if (fail) throw rtl::EInvalidOperation("Paint failed");
        canvas.Brush.SetColor(clRed);
        canvas.FillRect(Rect(0, 0, 5, 5));
    };
    c->Invalidate();
    c->Widget()->grab();  // a Qt paint event is an entry from Qt
    EXPECT_EQ(reported, QStringList{"Paint failed"});
    fail = false;
    c->Invalidate();
    c->Widget()->grab();
    EXPECT_EQ(c->SurfacePixel(1, 1), clRed);
}

TEST_F(ExceptionTest, KeyHandlerFailureReachesTheApplicationAndTheNextKeyWorks) {
    c->DlgCode = DLGC_WANTCHARS;
    int keys = 0;
    c->OnKeyDown = [&](TControl*, std::uint16_t& key, TShiftState) {
        ++keys;
        // `key` holds the virtual key code, which is the capital letter even though no Shift is
        // pressed. The count is raised before the throw, so both keys are counted.
        if (key == 'B') throw std::runtime_error("Bad key");
    };
    uitest::PressKey(Qt::Key_B, Qt::NoModifier, "b");
    uitest::PressKey(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(reported, QStringList{"Bad key"});
    EXPECT_EQ(keys, 2);
}

TEST_F(ExceptionTest, PostedMessageAndTimerFailuresDoNotStopTheOthers) {
    c->Watched = {WM_USER, WM_TIMER};
    c->Before = [](TMessage& m) {
        // An int carries no message text, so the handler receives "Unknown exception" for it.
        if ((m.Msg == WM_USER && m.WParam == 1) || (m.Msg == WM_TIMER && m.WParam == 5)) throw 42;
    };
    PostMessage(c, WM_USER, 1);
    PostMessage(c, WM_USER, 2);
    uitest::Flush();
    EXPECT_EQ(c->Of(WM_USER).size(), 2u);
    SetTimer(c, 5, 100);
    SetTimer(c, 6, 100);
    // Both timers fall due in this one step; the throw for 5 must not keep 6 from its tick.
    uitest::FakeClock().Advance(100);
    EXPECT_EQ(c->Of(WM_TIMER).size(), 2u);
    EXPECT_EQ(reported, (QStringList{"Unknown exception", "Unknown exception"}));
    KillTimer(c, 5);
    KillTimer(c, 6);
}

TEST_F(ExceptionTest, AFormReleasedFromItsOwnControlGoesAfterTheHandler) {
    auto* dialog = uitest::NewForm(10, 10, 100, 80);
    auto* button = new TLogControl(dialog);
    button->SetParent(dialog);
    button->SetBounds(0, 0, 40, 20);
    bool afterRelease = false;
    button->OnClick = [&](TControl*) {
        dialog->Release();
        afterRelease = IsLiveControl(button);  // still here while the handler runs
    };
    uitest::MouseDown(button, 2, 2);
    uitest::MouseUp(button, 2, 2);
    EXPECT_TRUE(afterRelease);
    // The release waits for the queue and not merely for the handler to return, so the form
    // outlives the whole click until Flush.
    EXPECT_TRUE(IsLiveControl(dialog));
    uitest::Flush();
    EXPECT_FALSE(IsLiveControl(dialog));
    EXPECT_FALSE(IsLiveControl(button));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ExceptionTest, AWindowFreedDuringAQtEventOfItsParentIsSafe) {
    // The form's own mouse handler frees a child window while Qt is delivering to the form.
    auto* child = new TLogControl(form.get());
    child->SetParent(form.get());
    child->SetBounds(100, 100, 20, 20);
    form->OnMouseDown = [&](TControl*, TMouseButton, TShiftState, int, int) { delete child; };
    // The point lies outside both `c` and `child`, so the form itself gets the press. Press only
    // once: the handler deletes `child` each time it runs.
    uitest::MouseDown(form.get(), 5, 150);
    uitest::MouseUp(form.get(), 5, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ControlCount(), 1);  // only c is left
}

TEST_F(ExceptionTest, AFailingHandlerDoesNotEscapeEither) {
    SetExceptionHandler(
        [](const QString&, std::exception_ptr) { throw std::runtime_error("handler broke"); });
    // Guard catches "first" and passes it to the handler, whose own exception must not get out
    // either.
    EXPECT_NO_THROW(Guard([] { throw std::runtime_error("first"); }));
}

}  // namespace
