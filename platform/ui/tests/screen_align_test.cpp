// The screen service with an injected desktop, and the layout of aligned children with size
// constraints.
#include "harness.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>
#include <QWidget>
#include <memory>

using namespace ui;

namespace {

// A 1920x1080 primary monitor with a 40-pixel task bar at the bottom, and a 1280x1024 monitor to
// its left.
std::unique_ptr<TScreenService> TwoMonitors() {
    return std::make_unique<TFixedScreen>(std::vector<TMonitor>{
        {0, Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040), true},
        {1, Rect(-1280, 0, 0, 1024), Rect(-1280, 0, 0, 1024), false},
    });
}

TEST(ScreenService, NearestMonitorAndWorkAreaForPointsOnBetweenAndOffTheMonitors) {
    TScreenScope scope(TwoMonitors());
    struct Case {
        TPoint p;
        int monitor;
    } cases[] = {
        {{100, 100}, 0},   {{1919, 1079}, 0}, {{-1, 0}, 1},      {{-1280, 1023}, 1}, {{0, 500}, 0},
        {{-640, 1050}, 1},  // below the left monitor, beside the primary
        {{-5, 1070}, 0},   {{3000, 500}, 0},  {{-2000, -50}, 1}, {{-700, 5000}, 1},  {{500, -3000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.X << "," << c.p.Y);
        const TMonitor m = Screen::MonitorFromPoint(c.p);
        EXPECT_EQ(m.MonitorNum, c.monitor);
        EXPECT_EQ(m.WorkareaRect, c.monitor == 0 ? Rect(0, 0, 1920, 1040) : Rect(-1280, 0, 0, 1024));
    }
    EXPECT_EQ(Screen::MonitorFromRect(Rect(-100, 10, 50, 60)).MonitorNum, 1);  // mostly on the left one
    EXPECT_EQ(Screen::MonitorFromRect(Rect(-20, 10, 50, 60)).MonitorNum, 0);
    EXPECT_EQ(Screen::WorkAreaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen::DesktopRect(), Rect(-1280, 0, 1920, 1080));
    EXPECT_EQ(Screen::MonitorCount(), 2);
    EXPECT_TRUE(Screen::PrimaryMonitor().Primary);
}

TEST(ScreenService, SystemMetricsFollowTheInjectedDesktop) {
    TScreenScope scope(TwoMonitors());
    struct Case {
        int index, value;
    } cases[] = {
        {SM_CXSCREEN, 1920},        {SM_CYSCREEN, 1080},
        {SM_CMONITORS, 2},          {SM_XVIRTUALSCREEN, -1280},
        {SM_YVIRTUALSCREEN, 0},     {SM_CXVIRTUALSCREEN, 3200},
        {SM_CYVIRTUALSCREEN, 1080}, {SM_CXVSCROLL, 17},
        {SM_CYHSCROLL, 17},         {SM_CXEDGE, 2},
        {SM_CXBORDER, 1},           {12345, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

TEST(ScreenService, TheScopePutsThePreviousServiceBackAndTheActiveFormComesFromTheKernel) {
    const int before = Screen::Width();
    {
        TScreenScope scope(std::make_unique<TFixedScreen>(
            std::vector<TMonitor>{{0, Rect(0, 0, 640, 480), Rect(0, 0, 640, 450), true}}));
        EXPECT_EQ(Screen::Width(), 640);
        std::unique_ptr<TForm> form(uitest::NewForm(10, 10, 100, 100));
        EXPECT_EQ(Screen::ActiveForm(), form.get());
        EXPECT_EQ(Screen::ActiveControl(), form.get());
        EXPECT_EQ(Screen::MonitorFromWindow(form.get()).MonitorNum, 0);
    }
    EXPECT_EQ(Screen::Width(), before);
    // No monitor at all still gives a usable rectangle.
    TScreenScope none(std::make_unique<TFixedScreen>(std::vector<TMonitor>{}));
    EXPECT_FALSE(Screen::MonitorFromPoint({5, 5}).BoundsRect.IsEmpty());
}

// ---- alignment and constraints ---------------------------------------------------------------------

// A panel whose aligned children sit inside a 3-pixel frame and under a 10-pixel caption strip.
class TFramedPanel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    void AdjustClientRect(TRect& r) const override {
        TCustomControl::AdjustClientRect(r);
        r = Rect(r.Left + 3, r.Top + 13, r.Right - 3, r.Bottom - 3);
    }
};

TControl* Child(TWinControl* parent, TAlign align, int w, int h, bool windowed = true) {
    TControl* c = windowed ? static_cast<TControl*>(new TCustomControl(parent))
                           : static_cast<TControl*>(new TGraphicControl(parent));
    c->SetParent(parent);
    c->SetBounds(0, 0, w, h);
    c->SetAlign(align);
    return c;
}

TEST(Align, ChildrenFillTheAdjustedClientRectInTheFixedOrder) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 300, 200));
    auto* panel = new TFramedPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 150);
    TControl* client = Child(panel, alClient, 10, 10);
    TControl* top1 = Child(panel, alTop, 10, 20, false);
    TControl* bottom = Child(panel, alBottom, 10, 15);
    TControl* left = Child(panel, alLeft, 30, 10);
    TControl* right = Child(panel, alRight, 25, 10, false);
    TControl* top2 = Child(panel, alTop, 10, 12);
    top2->SetTop(100);  // below the first top control

    // Inside (3, 13) - (197, 147).
    EXPECT_EQ(top1->BoundsRect(), Rect(3, 13, 197, 33));
    EXPECT_EQ(top2->BoundsRect(), Rect(3, 33, 197, 45));
    EXPECT_EQ(bottom->BoundsRect(), Rect(3, 132, 197, 147));
    EXPECT_EQ(left->BoundsRect(), Rect(3, 45, 33, 132));
    EXPECT_EQ(right->BoundsRect(), Rect(172, 45, 197, 132));
    EXPECT_EQ(client->BoundsRect(), Rect(33, 45, 172, 132));

    // A resize realigns; hiding a child gives its strip to the others; an aligned child's new
    // height is kept.
    panel->SetBounds(0, 0, 250, 180);
    EXPECT_EQ(client->BoundsRect(), Rect(33, 45, 222, 162));
    top1->Hide();
    EXPECT_EQ(top2->BoundsRect(), Rect(3, 13, 247, 25));
    top2->SetHeight(30);
    EXPECT_EQ(top2->BoundsRect(), Rect(3, 13, 247, 43));
    EXPECT_EQ(client->BoundsRect(), Rect(33, 43, 222, 162));
    // Back to no alignment: the control keeps its bounds and the rest moves up.
    top2->SetAlign(alNone);
    EXPECT_EQ(top2->BoundsRect(), Rect(3, 13, 247, 43));
    EXPECT_EQ(client->BoundsRect(), Rect(33, 13, 222, 162));
    delete left;
    EXPECT_EQ(client->BoundsRect(), Rect(3, 13, 222, 162));
}

// Children without alignment keep their distance to the edges they are anchored to.
TEST(Align, AnchoredChildrenFollowTheEdgesTheyAreAnchoredTo) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 300, 200));
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 200, 150);
    TControl* plain = Child(panel, alNone, 20, 20);
    TControl* right = Child(panel, alNone, 20, 20, false);
    TControl* stretched = Child(panel, alNone, 100, 50);
    plain->SetBounds(10, 10, 20, 20);
    right->SetBounds(170, 120, 20, 20);
    right->SetAnchors(akRight | akBottom);
    stretched->SetBounds(10, 40, 100, 50);
    stretched->SetAnchors(akLeft | akTop | akRight | akBottom);
    panel->SetBounds(0, 0, 230, 170);
    EXPECT_EQ(plain->BoundsRect(), Rect(10, 10, 30, 30));
    EXPECT_EQ(right->BoundsRect(), Rect(200, 140, 220, 160));
    EXPECT_EQ(stretched->BoundsRect(), Rect(10, 40, 140, 110));
    panel->SetBounds(0, 0, 100, 100);  // shrinking never gives a negative size
    EXPECT_EQ(stretched->BoundsRect(), Rect(10, 40, 10, 40));
}

// ScaleBy scales the bounds of a control and of its children, and a font of its own.
TEST(Align, ScaleByScalesBoundsChildrenAndOwnFonts) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 300, 200));
    auto* panel = new TCustomControl(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(8, 8, 200, 100);
    TControl* child = Child(panel, alNone, 40, 20);
    child->SetBounds(10, 12, 40, 20);
    child->SetParentFont(false);
    child->Font().SetSize(8);
    TControl* top = Child(panel, alTop, 10, 16);
    panel->ScaleBy(3, 2);
    EXPECT_EQ(panel->BoundsRect(), Rect(12, 12, 312, 162));
    EXPECT_EQ(child->BoundsRect(), Rect(15, 18, 75, 48));
    EXPECT_EQ(child->Font().Size(), 12);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 24)) << "scaled, then aligned again";
    panel->ScaleBy(2, 2);  // no change
    EXPECT_EQ(panel->BoundsRect(), Rect(12, 12, 312, 162));
}

TEST(Align, ConstraintsHoldOnEveryBoundsChangeAndInsideAlignment) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 300, 200));
    auto* c = new TCustomControl(form.get());
    c->SetParent(form.get());
    c->SetConstraints({40, 20, 100, 60});
    EXPECT_EQ(c->Width(), 40);  // the 0x0 control grew to the minimum at once
    EXPECT_EQ(c->Height(), 20);
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {{50, 30, 50, 30}, {10, 5, 40, 20}, {500, 500, 100, 60}, {-5, 61, 40, 60}};
    for (const Case& k : cases) {
        c->SetBounds(5, 5, k.w, k.h);
        EXPECT_EQ(c->Width(), k.expectW) << k.w;
        EXPECT_EQ(c->Height(), k.expectH) << k.h;
    }
    c->SetAlign(alClient);
    EXPECT_EQ(c->BoundsRect(), Rect(0, 0, 100, 60));
    // A form's own size obeys its constraints too.
    form->SetConstraints({0, 0, 250, 0});
    EXPECT_EQ(form->Width(), 250);
    // The window system holds a form's window to them too, so a resize by the user (through a
    // window manager) stays within them, and one that went past them is undone.
    form->SetConstraints({220, 150, 0, 0});
    QWidget* w = form->Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minimumSize(), QSize(220, 150));
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    w->resize(100, 100);
    uitest::Flush();
    EXPECT_GE(form->Width(), 220);
    EXPECT_GE(form->Height(), 150);
    EXPECT_EQ(QSize(form->Width(), form->Height()), w->size());
}

}  // namespace
