// Pop-up forms: the kernel's activation between an owner and its pop-up, the window system's
// side, owners that die first, and the kernel's resize tracking.
#include "harness.h"
#include "platform/ui/popups.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QWindow>
#include <memory>

using namespace ui;
using uitest::TLogControl;

namespace {

std::string MessageName(std::uint32_t msg) {
    switch (msg) {
        case WM_NCACTIVATE: return "WM_NCACTIVATE";
        case WM_SIZING: return "WM_SIZING";
        case WM_SIZE: return "WM_SIZE";
        case WM_NCLBUTTONDOWN: return "WM_NCLBUTTONDOWN";
        default: return uitest::Name(msg);
    }
}

// A handle that belongs to no control gives "0", so "G:WM_ACTIVATE 0 0" means that no other window
// takes over.
std::string WindowName(WPARAM handle) {
    TWinControl* c = FindControl(handle);
    return c ? c->Name().toStdString() : "0";
}

// A form (or pop-up) that logs the messages it watches: activation messages with their flag and
// the other window's name, focus messages with the other window's name.
template <class Base>
class TLogged : public Base {
public:
    TLogged(const char* name, std::vector<std::string>* log) : Base(nullptr), Log(log) {
        this->SetName(QString::fromLatin1(name));
    }
    // Not owned. Null turns the log lines off, while Counts goes on counting.
    std::vector<std::string>* Log;
    // Filters the log only. Counts takes in every message, so a test can count presses on a
    // control that watches nothing.
    std::set<std::uint32_t> Watched{WM_ACTIVATE, WM_NCACTIVATE, WM_SETFOCUS, WM_KILLFOCUS};
    std::function<int(TPoint client)> HitTest;  // answers WM_NCHITTEST when set
    int Count(std::uint32_t msg) const { return Counts.count(msg) ? Counts.at(msg) : 0; }
    std::map<std::uint32_t, int> Counts;

    // Counts and logs before the base class acts, so a message stands in the log ahead of those
    // sent while it is being handled. A HitTest answer ends the handling here, and the base class
    // does not see that WM_NCHITTEST.
    void WndProc(TMessage& m) override {
        ++Counts[m.Msg];
        if (Watched.count(m.Msg) && Log) {
            std::string line = this->Name().toStdString() + ":" + MessageName(m.Msg);
            // Activation messages carry the flag in the low word of WParam and the other window in
            // LParam; focus messages carry the other window in WParam. F losing the activation to
            // P thus reads "F:WM_ACTIVATE 0 P".
            if (m.Msg == WM_ACTIVATE || m.Msg == WM_NCACTIVATE)
                line +=
                    " " + std::to_string(LoWord(m.WParam)) + " " + WindowName(static_cast<WPARAM>(m.LParam));
            else if (m.Msg == WM_SETFOCUS || m.Msg == WM_KILLFOCUS)
                line += " " + WindowName(m.WParam);
            Log->push_back(line);
        }
        if (m.Msg == WM_NCHITTEST && HitTest) {
            m.Result = HitTest(this->ScreenToClient({XFromLParam(m.LParam), YFromLParam(m.LParam)}));
            return;
        }
        Base::WndProc(m);
    }
};

using TLogForm = TLogged<TForm>;
using TLogPopup = TLogged<TPopupForm>;
using TLogChild = TLogged<TCustomControl>;

TLogChild* AddLogControl(TWinControl* parent, const char* name, std::vector<std::string>* log, TRect bounds) {
    auto* c = new TLogChild(name, log);
    c->SetParent(parent);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->Watched = {WM_SETFOCUS, WM_KILLFOCUS};
    return c;
}

// Each test starts with form F active, its control E focused, and the pop-up P with its control C
// built but not shown. No owner is passed to the pop-up: it picks one up at Show().
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = std::make_unique<TLogForm>("F", &log);
        owner->SetBounds(100, 100, 300, 200);
        owner->Show();
        ActivateForm(owner.get());
        edit = AddLogControl(owner.get(), "E", &log, Bounds(10, 10, 100, 24));
        edit->SetFocus();
        popup = std::make_unique<TLogPopup>("P", &log);
        // Directly below E: left is 100 + 10 = 110 and top is 100 + 10 + 24 = 134.
        popup->SetBounds(110, 134, 200, 150);
        inner = AddLogControl(popup.get(), "C", &log, Bounds(10, 10, 50, 50));
        log.clear();
    }
    void TearDown() override {
        // A failed ASSERT can leave a test in mid-drag, so the tracking ends while its form still
        // exists. The resets do nothing for a form the test has already destroyed.
        CancelSizeTracking();
        popup.reset();
        owner.reset();
        WindowSystemDeactivated();
        uitest::Flush();
    }
    std::vector<std::string> log;
    std::unique_ptr<TLogForm> owner;
    std::unique_ptr<TLogPopup> popup;
    TLogChild* edit = nullptr;
    TLogChild* inner = nullptr;
};

TEST_F(PopupTest, FocusEnteringThePopupAndLeavingItActivatesInPairs) {
    // The window system has the owner active; the pop-up's window never takes that over.
    owner->Widget()->activateWindow();
    ASSERT_TRUE(uitest::WaitForFocusWindow(owner->Widget()->windowHandle()));

    // Showing the pop-up activates it in the kernel; the focus then enters its control.
    popup->Show();
    inner->SetFocus();
    // The losing form hears both messages before the gaining form hears either. The focus then
    // goes in two steps: Show() moves it from E to P itself, and inner->SetFocus() from P to C. On
    // the way back it goes straight from C to E, without a stop at F.
    EXPECT_EQ(log, (std::vector<std::string>{"F:WM_NCACTIVATE 0 P", "F:WM_ACTIVATE 0 P",
                                             "P:WM_NCACTIVATE 1 F", "P:WM_ACTIVATE 1 F", "E:WM_KILLFOCUS P",
                                             "P:WM_SETFOCUS E", "P:WM_KILLFOCUS C", "C:WM_SETFOCUS P"}));
    EXPECT_EQ(ActiveForm(), popup.get());
    uitest::SettleWindowSystem();
    // Qt and the kernel differ here, and that is the rule: Qt's focus window stays the owner's
    // while ActiveForm() is the pop-up.
    EXPECT_EQ(QGuiApplication::focusWindow(), owner->Widget()->windowHandle());
    EXPECT_EQ(ActiveForm(), popup.get());

    log.clear();
    ActivateForm(owner.get());
    EXPECT_EQ(log,
              (std::vector<std::string>{"P:WM_NCACTIVATE 0 F", "P:WM_ACTIVATE 0 F", "F:WM_NCACTIVATE 1 P",
                                        "F:WM_ACTIVATE 1 P", "C:WM_KILLFOCUS E", "E:WM_SETFOCUS C"}));
    uitest::SettleWindowSystem();
    EXPECT_EQ(QGuiApplication::focusWindow(), owner->Widget()->windowHandle());
    EXPECT_EQ(ActiveForm(), owner.get());
}

TEST_F(PopupTest, ShowsAsAFramelessStayOnTopToolWindowTransientForItsOwner) {
    popup->Show();
    QWidget* w = popup->Widget();
    ASSERT_NE(w, nullptr);
    // The windows are linked through transientParent() only. Qt deletes child widgets with their
    // parent, and the pop-up has to survive its owner.
    EXPECT_EQ(w->parentWidget(), nullptr);
    const Qt::WindowFlags flags = w->windowFlags();
    // Qt::Tool shares bits with other window types, so the type is masked out and compared whole;
    // a plain & with Qt::Tool would also match a dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::NoDropShadowWindowHint);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(popup->ShownOwner(), owner.get());
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), owner->Widget()->windowHandle());
    EXPECT_EQ(ActiveForm(), popup.get());

    popup->Hide();
    popup->Shadow = false;
    popup->Show();
    EXPECT_TRUE(popup->Widget()->windowFlags() & Qt::NoDropShadowWindowHint);
    EXPECT_EQ(popup->Widget()->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

TEST_F(PopupTest, TheOwnerDyingUnderALivePopupBreaksNothingAndTheNextShowTakesTheNewOwner) {
    popup->Show();
    ASSERT_EQ(popup->ShownOwner(), owner.get());
    owner.reset();
    EXPECT_EQ(popup->ShownOwner(), nullptr);
    ASSERT_NE(popup->Widget()->windowHandle(), nullptr);
    EXPECT_EQ(popup->Widget()->windowHandle()->transientParent(), nullptr);
    popup->Update();
    inner->SetFocus();
    EXPECT_EQ(GetFocus(), inner);

    popup->Hide();
    std::unique_ptr<TForm> other(uitest::NewForm(400, 100, 200, 100));
    popup->Show();
    EXPECT_EQ(popup->ShownOwner(), other.get());
    EXPECT_EQ(popup->Widget()->windowHandle()->transientParent(), other->Widget()->windowHandle());
    EXPECT_EQ(PopupRoot(popup.get()), other.get());
    // Without these resets the local form would die at the end of this function, before TearDown
    // destroys the pop-up shown over it.
    popup.reset();
    other.reset();
}

TEST_F(PopupTest, WindowSystemActivationBetweenOwnerAndPopupIsIgnored) {
    WindowSystemActivated(owner.get());
    popup->Show();
    inner->SetFocus();
    ASSERT_EQ(ActiveForm(), popup.get());
    log.clear();
    // A window manager that hands the activation to the owner or the pop-up changes nothing.
    WindowSystemActivated(owner.get());
    WindowSystemActivated(popup.get());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ActiveForm(), popup.get());
    EXPECT_EQ(GetFocus(), inner);

    // Another form of the program: the kernel activates it.
    TLogForm other("G", &log);
    other.SetBounds(500, 100, 100, 100);
    other.Show();
    ActivateForm(popup.get());
    log.clear();
    WindowSystemActivated(&other);
    EXPECT_EQ(ActiveForm(), &other);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "P:WM_NCACTIVATE 0 G");
    EXPECT_EQ(log[1], "P:WM_ACTIVATE 0 G");

    // The program loses the window system's activation: the kernel's active form is deactivated.
    log.clear();
    WindowSystemDeactivated();
    EXPECT_EQ(ActiveForm(), nullptr);
    EXPECT_EQ(log,
              (std::vector<std::string>{"G:WM_NCACTIVATE 0 0", "G:WM_ACTIVATE 0 0", "G:WM_KILLFOCUS 0"}));
}

TEST_F(PopupTest, ModalResultOfAFormNotShownModallyOnlyStores) {
    popup->Show();
    popup->ModalResult = 2;
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(popup->ModalResult, 2);
}

// ---- resize tracking ------------------------------------------------------------------------------

class SizeTrackingTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // For the 200 by 150 pop-up the corner begins beyond x 190 and y 140, so (195, 145) hits
        // it. The size is read at every call, so the corner moves along with a resize.
        popup->HitTest = [this](TPoint p) {
            return p.X > popup->Width() - 10 && p.Y > popup->Height() - 10 ? HTBOTTOMRIGHT : HTNOWHERE;
        };
        popup->Watched = {WM_SIZING, WM_LBUTTONDOWN};
        inner->Watched = {};
        popup->Show();
        log.clear();
    }
    TSize Size() const { return {popup->Width(), popup->Height()}; }
};

TEST_F(SizeTrackingTest, DraggingTheCornerSizesWithOneSizingMessagePerMove) {
    uitest::MouseMove(popup.get(), 195, 145);
    EXPECT_EQ(popup->Widget()->cursor().shape(), Qt::SizeFDiagCursor);
    uitest::MouseDown(popup.get(), 195, 145);
    EXPECT_TRUE(SizeTracking());
    EXPECT_EQ(GetCapture(), popup.get());
    // The new size is the start size plus the distance from the press: 205 - 195 = 10 and 150 -
    // 145 = 5 give 210 by 155. The next move is measured from the press again, so 30 and 20 give
    // 230 by 170.
    uitest::MouseMove(popup.get(), 205, 150, Qt::LeftButton);
    EXPECT_EQ(Size(), (TSize{210, 155}));
    uitest::MouseMove(popup.get(), 225, 165, Qt::LeftButton);
    uitest::MouseUp(popup.get(), 225, 165);
    EXPECT_EQ(Size(), (TSize{230, 170}));
    EXPECT_EQ(popup->Left(), 110);
    EXPECT_EQ(popup->Top(), 134);
    EXPECT_EQ(popup->Count(WM_SIZING), 2);
    EXPECT_FALSE(SizeTracking());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(popup->Count(WM_LBUTTONDOWN), 0);
}

TEST_F(SizeTrackingTest, ConstraintsStopTheDragAndTheSizingHandlerMayChangeTheRect) {
    // The drag below asks for 200 - 150 = 50, and the minimum of 80 wins; the zeros leave the
    // height of 150 alone.
    popup->SetConstraints({80, 0, 0, 0});
    uitest::MouseDown(popup.get(), 195, 145);
    uitest::MouseMove(popup.get(), 45, 145, Qt::LeftButton);  // a width of 50 is asked for
    EXPECT_EQ(Size(), (TSize{80, 150}));
    EXPECT_EQ(popup->Left(), 110);
    uitest::MouseUp(popup.get(), 45, 145);
    EXPECT_EQ(Size(), (TSize{80, 150}));

    // A WM_SIZING handler that snaps the height to whole 20-pixel rows.
    popup->SetBounds(110, 134, 200, 150);
    auto* rows = new TLogControl(popup.get());  // keeps the child list busy; not hit
    rows->SetParent(popup.get());
    rows->SetBounds(100, 10, 20, 20);
    const int hook = AddCallWndProcHook([this](TWinControl* target, const TMessage& m) {
        if (target == popup.get() && m.Msg == WM_SIZING) {
            // LParam holds the address of the proposed rectangle, so the hook can change it
            // although the message itself is const. Dragging down by 33 proposes a height of 183;
            // 183 / 20 is 9 in whole numbers, and 9 rows make 180.
            auto* r = reinterpret_cast<TRect*>(m.LParam);
            r->Bottom = r->Top + (r->Height() / 20) * 20;
        }
    });
    uitest::MouseDown(popup.get(), 195, 145);
    uitest::MouseMove(popup.get(), 195, 178, Qt::LeftButton);
    uitest::MouseUp(popup.get(), 195, 178);
    // The hook captures the fixture, so it has to go before the test object does.
    RemoveCallWndProcHook(hook);
    EXPECT_EQ(Size(), (TSize{200, 180}));
}

TEST_F(SizeTrackingTest, EscOrCancelModeMidDragRestoresTheSize) {
    struct Case {
        const char* name;
        std::function<void(TPopupForm*)> cancel;
    } cases[] = {
        {"Esc", [](TPopupForm*) { uitest::KeyDown(Qt::Key_Escape); }},
        {"WM_CANCELMODE", [](TPopupForm* p) { SendMessage(p, WM_CANCELMODE); }},
        {"capture taken", [](TPopupForm* p) { SetCapture(p->Controls(0)); }},
    };
    // Each round can use the same numbers because the cancel before it put back 200 by 150. The
    // move by (65, 55) first makes 265 by 205, so there is something to restore.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::MouseDown(popup.get(), 195, 145);
        uitest::MouseMove(popup.get(), 260, 200, Qt::LeftButton);
        ASSERT_EQ(Size(), (TSize{265, 205}));
        c.cancel(popup.get());
        EXPECT_EQ(Size(), (TSize{200, 150}));
        EXPECT_FALSE(SizeTracking());
        // The third case leaves the capture with the pop-up's child, and it must not carry over
        // into the moves below or the next round.
        ReleaseCapture();
        // Later moves and the release size nothing.
        uitest::MouseMove(popup.get(), 150, 100, Qt::LeftButton);
        uitest::MouseUp(popup.get(), 150, 100);
        EXPECT_EQ(Size(), (TSize{200, 150}));
    }
}

TEST_F(SizeTrackingTest, ANowherePressReachesNoControlAndAChildStillGetsItsOwn) {
    uitest::MouseDown(popup.get(), 100, 100);
    uitest::MouseUp(popup.get(), 100, 100);
    EXPECT_EQ(popup->Count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(popup->Count(WM_LBUTTONUP), 0);
    EXPECT_FALSE(SizeTracking());
    uitest::MouseMove(popup.get(), 100, 100);
    EXPECT_EQ(popup->Count(WM_MOUSEMOVE), 0);

    // This point is (15, 15) in the pop-up, where the pop-up's own HitTest would also say
    // HTNOWHERE, yet the child gets the press.
    uitest::MouseDown(inner, 5, 5);
    uitest::MouseUp(inner, 5, 5);
    EXPECT_EQ(inner->Count(WM_LBUTTONDOWN), 1);
}

TEST_F(SizeTrackingTest, ANonClientPressSentByAControlRunsTheSameLoop) {
    // A size grip inside the pop-up hands the press to the form as the window system would.
    const TPoint at = popup->ClientToScreen({190, 140});
    // The press brings its own hit code in WParam, so HitTest does not decide: (190, 140) lies
    // just outside its corner. LParam is the screen position the drag is measured from, and 10
    // more each way give 210 by 160.
    SendMessage(popup.get(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MakeLParam(at.X, at.Y));
    ASSERT_TRUE(SizeTracking());
    uitest::MouseMove(popup.get(), 200, 150, Qt::LeftButton);
    uitest::MouseUp(popup.get(), 200, 150);
    EXPECT_EQ(Size(), (TSize{210, 160}));
    EXPECT_EQ(popup->Count(WM_SIZING), 1);

    // An ordinary form answers HTCLIENT and ignores non-client presses without a sizing code.
    EXPECT_EQ(SendMessage(owner.get(), WM_NCHITTEST, 0, MakeLParam(150, 150)), HTCLIENT);
    SendMessage(owner.get(), WM_NCLBUTTONDOWN, HTCLIENT, MakeLParam(150, 150));
    EXPECT_FALSE(SizeTracking());
}

}  // namespace
