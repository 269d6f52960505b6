// Hints after the pause, their cancelling, CM_HINTSHOW and a replaced hint window; pop-up menus
// offered to a scripted chooser on a right click.
#include "harness.h"
#include "platform/ui/hints.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

// A form with two controls: target carries the hint and records CM_HINTSHOW, other has no hint and
// gives the pointer a place to go. The tests move time with FakeClock, so a limit can be checked
// to the millisecond without waiting.
class HintTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 300, 200));
        target = new TLogControl(form.get());
        target->SetParent(form.get());
        target->SetBounds(10, 10, 100, 30);
        target->SetHint("Sort by name");
        target->SetShowHint(true);
        target->Watched = {CM_HINTSHOW};
        other = new TLogControl(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 100, 100, 30);
        other->SetTabStop(true);
        // The focus sits away from the hinted control, so a test can tell whether showing a hint
        // moves it.
        other->SetFocus();
    }
    void TearDown() override {
        // Hint state and the window class are not part of the form and would carry over to the
        // next test. One test installs a factory that refers to a local variable of its body, so
        // the factory has to be dropped here before another hint is made.
        CancelHint();
        SetHintWindowClass({});
        form.reset();
        uitest::Flush();
    }
    // One monitor whose work area ends 40 pixels above its lower edge, so that positions do not
    // depend on the machine. It is declared before form, so it is built first and destroyed last.
    TScreenScope screen{std::make_unique<TFixedScreen>(
        std::vector<TMonitor>{{0, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true}})};
    std::unique_ptr<TForm> form;
    TLogControl* target = nullptr;
    TLogControl* other = nullptr;
};

TEST_F(HintTest, ShowsAfterThePauseBelowThePointerAndLeavesActivationAndFocusAlone) {
    form->Widget()->activateWindow();
    // The form must really hold the window system's focus before the hint appears, or the later
    // check that the focus window is unchanged would prove nothing.
    ASSERT_TRUE(uitest::WaitForFocusWindow(form->Widget()->windowHandle()));
    uitest::MouseMove(target, 20, 15);
    // One millisecond short of the pause nothing may show; the next one brings the hint. Together
    // the two steps pin the limit exactly.
    uitest::FakeClock().Advance(HintPause() - 1);
    EXPECT_EQ(ShownHintWindow(), nullptr);
    uitest::FakeClock().Advance(1);
    THintWindow* w = ShownHintWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Sort by name");
    EXPECT_EQ(w->Left(), 130);  // the pointer: form (100, 100) + control (10, 10) + (20, 15)
    // The pointer is at 100 + 10 + 15 = 125 on the screen, and the window opens 20 pixels under
    // it.
    EXPECT_EQ(w->Top(), 125 + 20);
    TMeasuringCanvas measure;
    measure.Font.Assign(w->Font());
    // Measured with the hint's own font, so the check holds whatever font the machine supplies;
    // the other 6 pixels are the room around the text.
    EXPECT_EQ(w->Width(), measure.TextWidth("Sort by name") + 6);
    // A focus change caused by the new window could arrive late, so the activation and focus
    // checks wait until the window system has settled.
    uitest::SettleWindowSystem();
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(QGuiApplication::focusWindow(), form->Widget()->windowHandle());
    ASSERT_EQ(target->Of(CM_HINTSHOW).size(), 1u);
    // Painted: the info colour inside a frame.
    EXPECT_EQ(w->SurfacePixel(1, w->Height() - 2), ColorToRGB(clInfoBk));
    EXPECT_EQ(w->SurfacePixel(0, 0), ColorToRGB(clWindowFrame));

    // It stays as long as Qt's own tool tips do, then hides and stays away while the pointer
    // stays on the control.
    EXPECT_EQ(HintReadingTime("Sort by name"), 10000);
    uitest::FakeClock().Advance(HintReadingTime("Sort by name") - 1);
    EXPECT_NE(ShownHintWindow(), nullptr);
    uitest::FakeClock().Advance(1);
    EXPECT_EQ(ShownHintWindow(), nullptr);
    uitest::MouseMove(target, 22, 15);
    uitest::FakeClock().Advance(HintPause() * 4);
    EXPECT_EQ(ShownHintWindow(), nullptr);
}

// A hint stays long enough to read: ten seconds, 40 ms more a character past the hundredth; a text
// the control gives in CM_HINTSHOW gets its own time, and a time the control sets is kept.
TEST_F(HintTest, AHintStaysByTheLengthOfItsText) {
    // 300 characters are 200 past the hundredth, which gives 10000 + 200 * 40 = 18000 ms. One
    // character past it gives 10040.
    const QString longHint = QString(300, QLatin1Char('x'));
    struct Case {
        const char* name;
        QString hint;       // the control's hint
        QString changedTo;  // the text CM_HINTSHOW gives instead ("" keeps it)
        int setTimeout;     // the time CM_HINTSHOW sets (0 leaves it)
        int shownFor;
    } cases[] = {
        {"short", "Sort by name", "", 0, 10000},
        {"a hundred characters", QString(100, QLatin1Char('x')), "", 0, 10000},
        {"a hundred and one", QString(101, QLatin1Char('x')), "", 0, 10040},
        {"three hundred", longHint, "", 0, 18000},
        {"changed to a long text", "Sort by name", longHint, 0, 18000},
        {"the control's own time", longHint, "", 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer has not left the control since the last case and a hint that timed out stays
        // away, so only a cancel lets the move below start a new pause.
        CancelHint();
        target->SetHint(c.hint);
        // LParam carries the address of the THintInfo, and what the hook writes there is what the
        // hint then uses. The hook runs ahead of the inherited handling, and an empty text or a
        // zero time in the case leaves the field as it came.
        target->Before = [&c](TMessage& m) {
            if (m.Msg != CM_HINTSHOW) return;
            auto* info = reinterpret_cast<THintInfo*>(m.LParam);
            if (!c.changedTo.isEmpty()) info->HintStr = c.changedTo;
            if (c.setTimeout != 0) info->HideTimeout = c.setTimeout;
        };
        uitest::MouseMove(target, 20, 15);
        uitest::FakeClock().Advance(HintPause());
        ASSERT_NE(ShownHintWindow(), nullptr);
        uitest::FakeClock().Advance(c.shownFor - 1);
        EXPECT_NE(ShownHintWindow(), nullptr);
        uitest::FakeClock().Advance(1);
        EXPECT_EQ(ShownHintWindow(), nullptr);
        // The hook refers to the case table, which is local to this test. Left in place, it would
        // also set the last case's 3000 ms in the check after the loop.
        target->Before = nullptr;
    }
    // A hide pause set longer than the reading time is kept.
    SetHintHidePause(30000);
    CancelHint();
    target->SetHint("Sort by name");
    uitest::MouseMove(target, 21, 15);
    // The text alone earns 10000 ms, so a hint still there 29999 ms after it appeared shows that
    // the longer of the two times counts.
    uitest::FakeClock().Advance(HintPause() + 29999);
    EXPECT_NE(ShownHintWindow(), nullptr);
    uitest::FakeClock().Advance(1);
    EXPECT_EQ(ShownHintWindow(), nullptr);
    // The hide pause outlives the test. 2500 is below the shortest reading time of 10000, so the
    // length of the text decides again.
    SetHintHidePause(2500);
}

TEST_F(HintTest, LeavingPressingTypingOrAWheelHidesItAndCancelHintLetsTheNextMoveShowItAgain) {
    // Each act must hide a hint that is showing; nextMoveShows tells whether a move inside the
    // same control then brings it back. After a press or a key it stays away, while a cancel or a
    // wheel lets it return.
    struct Case {
        const char* name;
        std::function<void()> act;
        bool nextMoveShows;
    } cases[] = {
        {"CancelHint", [] { CancelHint(); }, true},
        {"press",
         [this] {
             uitest::MouseDown(target, 20, 15);
             uitest::MouseUp(target, 20, 15);
         },
         false},
        {"key", [] { uitest::PressKey(Qt::Key_A, Qt::NoModifier, "a"); }, false},
        {"leave", [this] { uitest::MouseMove(other, 5, 5); }, false},
        // A wheel scrolls another item under a resting pointer: the hint named the one before.
        {"wheel", [this] { uitest::Wheel(target, 20, 15, -120); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind: after a press or a key the hint would otherwise
        // stay away and the next case could not start with one showing.
        CancelHint();
        uitest::MouseMove(target, 20, 15);
        uitest::FakeClock().Advance(HintPause());
        ASSERT_NE(ShownHintWindow(), nullptr);
        c.act();
        EXPECT_EQ(ShownHintWindow(), nullptr);
        uitest::MouseMove(target, 21, 15);
        uitest::FakeClock().Advance(HintPause());
        // After "leave" the pointer is on the other control, so the move to (21, 15) enters target
        // anew and shows the hint. That case is therefore expected to show although its flag is
        // false.
        EXPECT_EQ(ShownHintWindow() != nullptr, c.nextMoveShows || std::string(c.name) == "leave");
    }
    // Before the pause is over, CancelHint stops the pending hint too.
    CancelHint();
    uitest::MouseMove(target, 20, 15);
    // Half the pause has run when the hint is cancelled. The full pause that follows, with no move
    // in between, is more than the pending hint would have needed.
    uitest::FakeClock().Advance(HintPause() / 2);
    CancelHint();
    uitest::FakeClock().Advance(HintPause());
    EXPECT_EQ(ShownHintWindow(), nullptr);
}

TEST_F(HintTest, TheControlMayChangeOrRefuseTheHintAndWithoutShowHintNothingShows) {
    target->Before = [](TMessage& m) {
        if (m.Msg != CM_HINTSHOW) return;
        auto* info = reinterpret_cast<THintInfo*>(m.LParam);
        info->HintStr = "Changed";
        // A screen position, which replaces the one under the pointer: Left is 400 afterwards,
        // with nothing added for the form or the control.
        info->HintPos = {400, 300};
    };
    uitest::MouseMove(target, 20, 15);
    uitest::FakeClock().Advance(HintPause());
    ASSERT_NE(ShownHintWindow(), nullptr);
    EXPECT_EQ(ShownHintWindow()->Caption(), "Changed");
    EXPECT_EQ(ShownHintWindow()->Left(), 400);

    // A non-zero answer refuses it.
    CancelHint();
    // This control takes no part in the refusal; it has a hint text and serves the ShowHint check
    // at the end of the test.
    auto* refusing = new TLogControl(form.get());
    refusing->SetParent(form.get());
    refusing->SetBounds(150, 10, 50, 30);
    refusing->SetHint("x");
    refusing->SetShowHint(true);
    // Answers 1 and returns without the inherited WndProc, so nothing after it can change the
    // answer, and the message is not recorded either.
    struct TRefuse : TLogControl {
        using TLogControl::TLogControl;
        void WndProc(TMessage& m) override {
            if (m.Msg == CM_HINTSHOW) {
                m.Result = 1;
                return;
            }
            TLogControl::WndProc(m);
        }
    };
    auto* refuse = new TRefuse(form.get());
    refuse->SetParent(form.get());
    refuse->SetBounds(210, 10, 50, 30);
    refuse->SetHint("refused");
    refuse->SetShowHint(true);
    uitest::MouseMove(refuse, 5, 5);
    uitest::FakeClock().Advance(HintPause() * 2);
    EXPECT_EQ(ShownHintWindow(), nullptr);

    // ShowHint off: no hint, even with a text.
    uitest::MouseMove(refusing, 5, 5);
    refusing->SetShowHint(false);
    // Going to other and back makes the pointer enter the control again with ShowHint already off,
    // so the result does not rest on an entry made while it was on.
    uitest::MouseMove(other, 5, 5);
    uitest::MouseMove(refusing, 6, 5);
    uitest::FakeClock().Advance(HintPause() * 2);
    EXPECT_EQ(ShownHintWindow(), nullptr);
}

TEST_F(HintTest, AReplacedHintWindowClassSizesAndShowsTheHint) {
    // Asks for 50 by 20 whatever the text is, so the expected rectangle needs no font, and counts
    // how often it is shown.
    struct TFixedHint : THintWindow {
        using THintWindow::THintWindow;
        int Shown = 0;
        TRect CalcHintRect(int, const QString&, void*) override { return Rect(0, 0, 50, 20); }
        void ActivateHint(TRect r, const QString& hint) override {
            ++Shown;
            THintWindow::ActivateHint(r, hint);
        }
    };
    TFixedHint* made = nullptr;
    // made lets the test reach the window by its own type, for the Shown count, and proves that
    // the factory was the one to supply it.
    SetHintWindowClass([&made](TComponent* owner) { return made = new TFixedHint(owner); });
    // Near the right edge of the work area the window is pulled left to stay inside it.
    form->SetBounds(1800, 100, 115, 100);
    uitest::MouseMove(target, 95, 15);
    uitest::FakeClock().Advance(HintPause());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ShownHintWindow(), made);
    EXPECT_EQ(made->Shown, 1);
    // The pointer is at (1800 + 10 + 95, 100 + 10 + 15) = (1905, 125), so the window would run
    // from 1905 to 1955. The work area ends at 1920, so the left edge moves back to 1920 - 50 =
    // 1870; the top stays at 125 + 20 = 145.
    EXPECT_EQ(made->BoundsRect(), Rect(1870, 145, 1920, 165));
}

// ---- pop-up menus ----------------------------------------------------------------------------------

class MenuTest : public ::testing::Test {
protected:
    // The tests pick items by index: 0 and 1 can fire, 2 is the separator and 3 is disabled. Even
    // the disabled item has a callback, so that firing it by mistake would show in clicks.
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 300, 200));
        control = new TLogControl(form.get());
        control->SetParent(form.get());
        control->SetBounds(10, 10, 100, 50);
        menu = new TPopupMenu(form.get());
        menu->Items().Add("Cut", [this](TControl*) { clicks.push_back("Cut"); });
        menu->Items().Add("Copy", [this](TControl*) { clicks.push_back("Copy"); });
        menu->Items().Add("-");
        menu->Items().Add("Paste", [this](TControl*) { clicks.push_back("Paste"); })->Enabled = false;
        // Takes the place of an interactive menu: it notes what was offered, where and how often,
        // then lets choose pick. Without a choose it answers null, as if the user had closed the
        // menu. The chooser it replaces is kept for TearDown.
        previous = SetMenuChooser([this](TPopupMenu& m, TPoint at) -> TMenuItem* {
            offered.clear();
            for (int i = 0; i < m.Items().Count(); ++i) offered.push_back(m.Items().Items(i)->Caption);
            point = at;
            ++asked;
            return choose ? choose(m) : nullptr;
        });
    }
    void TearDown() override {
        // The chooser refers to this fixture, so it is taken out before the fixture goes.
        SetMenuChooser(previous);
        form.reset();
    }
    std::unique_ptr<TForm> form;
    TLogControl* control = nullptr;
    TPopupMenu* menu = nullptr;
    TMenuChooser previous;
    std::function<TMenuItem*(TPopupMenu&)> choose;
    QStringList offered;
    TPoint point;
    int asked = 0;
    std::vector<std::string> clicks;
};

TEST_F(MenuTest, ARightClickOffersTheItemsAndTheChosenOneFires) {
    control->SetPopupMenu(menu);
    choose = [](TPopupMenu& m) { return m.Items().Items(1); };
    uitest::MouseDown(control, 30, 20, Qt::RightButton);
    EXPECT_EQ(asked, 0);  // on the release, not on the press
    uitest::MouseUp(control, 30, 20, Qt::RightButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, (QStringList{"Cut", "Copy", "-", "Paste"}));
    // In screen coordinates: form (100, 100) + control (10, 10) + click (30, 20).
    EXPECT_EQ(point, (TPoint{140, 130}));
    EXPECT_EQ(menu->PopupComponent(), control);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Copy"}));

    // Esc chooses nothing; a disabled item, a separator or an item of another menu fires nothing.
    TPopupMenu stranger(nullptr);
    // It has a working callback, so firing it would add "Foreign" to clicks.
    TMenuItem* foreign = stranger.Items().Add("Foreign", [this](TControl*) { clicks.push_back("Foreign"); });
    for (auto pick : std::vector<std::function<TMenuItem*(TPopupMenu&)>>{
             [](TPopupMenu&) -> TMenuItem* { return nullptr; },
             [](TPopupMenu& m) { return m.Items().Items(3); },
             [](TPopupMenu& m) { return m.Items().Items(2); },
             [foreign](TPopupMenu&) { return foreign; },
         }) {
        choose = pick;
        uitest::MouseDown(control, 30, 20, Qt::RightButton);
        uitest::MouseUp(control, 30, 20, Qt::RightButton);
    }
    // One right click before the loop and four in it: the chooser is asked each time, and it is
    // the item it returns that fires nothing.
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Copy"}));
    // A left click offers nothing.
    uitest::MouseDown(control, 30, 20);
    uitest::MouseUp(control, 30, 20);
    EXPECT_EQ(asked, 5);
}

TEST(MenuImages, AnItemShowsThePictureOfItsIndexInTheMenusImages) {
    TPopupMenu m(nullptr);
    TMenuItem* first = m.Items().Add("First");
    TMenuItem* second = m.Items().Add("Second");
    TMenuItem* none = m.Items().Add("None");
    TMenuItem* outside = m.Items().Add("Outside");
    // Two pictures are added below, so index 2 is the first one outside the list; the item "None"
    // keeps the index it was made with.
    first->ImageIndex = 0;
    second->ImageIndex = 1;
    outside->ImageIndex = 2;
    EXPECT_TRUE(m.ItemImage(*first).isNull());  // no list yet
    TImageList list(16, 16);
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c);
        list.Add(image);
    }
    m.Images = &list;
    EXPECT_EQ(m.ItemImage(*first).pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(m.ItemImage(*second).pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_TRUE(m.ItemImage(*none).isNull());
    EXPECT_TRUE(m.ItemImage(*outside).isNull());
}

TEST_F(MenuTest, WithoutAMenuTheParentsMenuIsOfferedAndAFreedMenuIsForgotten) {
    form->SetPopupMenu(menu);
    choose = [](TPopupMenu& m) { return m.Items().Items(0); };
    uitest::MouseDown(control, 5, 5, Qt::RightButton);
    uitest::MouseUp(control, 5, 5, Qt::RightButton);
    EXPECT_EQ(asked, 1);
    // The component named is the one whose menu was used, here the form, and not the control that
    // was clicked.
    EXPECT_EQ(menu->PopupComponent(), form.get());
    EXPECT_EQ(clicks, (std::vector<std::string>{"Cut"}));

    // Control and form now refer to the same menu, so deleting it has to clear both references.
    control->SetPopupMenu(menu);
    delete menu;
    EXPECT_EQ(control->PopupMenu(), nullptr);
    EXPECT_EQ(form->PopupMenu(), nullptr);
    uitest::MouseDown(control, 5, 5, Qt::RightButton);
    uitest::MouseUp(control, 5, 5, Qt::RightButton);
    // No menu is left on the control or its parent, so the right click does not reach the chooser.
    EXPECT_EQ(asked, 1);
}

}  // namespace
