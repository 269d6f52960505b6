// The grid library's check box (clicks, keys, read-only, where its box lies) and the arrow windows
// (outlines, shapes, their colour).
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/core/check_arrow.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Drives the check box with simulated mouse and key input and checks the arrow windows by outline,
// region and painted pixel. This fixture puts one box of 98 by 20 on a form and counts its click
// events, so a test can tell a state change from a click. Tests that only set state or read
// geometry use a box without a form. The arrow test puts all its windows on one form and deletes
// that form at the end.
struct TBoxForm {
    TBoxForm() : Form(uitest::NewForm(0, 0, 200, 100)) {
        Box = new TZvCheckBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 98, 20);
        Box->OnClick = [this](ui::TControl*) { ++Clicks; };
    }
    // The box was created with the form as owner, so deleting the form frees it as well.
    ~TBoxForm() { delete Form; }
    ui::TForm* Form;
    TZvCheckBox* Box;
    int Clicks = 0;
};

TEST(ZvCheckBox, AClickTogglesAndFiresClickButAReadOnlyBoxKeepsItsState) {
    struct TCase {
        bool ReadOnly;
        bool After;
    };
    for (const TCase c : {TCase{false, true}, TCase{true, false}}) {
        SCOPED_TRACE(c.ReadOnly);
        TBoxForm f;
        EXPECT_EQ(f.Box->Caption(), "TZvCheckBox");
        f.Box->ReadOnly = c.ReadOnly;
        uitest::MouseDown(f.Box, 5, 8);
        EXPECT_TRUE(f.Box->Pressed());
        uitest::MouseUp(f.Box, 5, 8);
        EXPECT_FALSE(f.Box->Pressed());
        EXPECT_EQ(f.Box->Checked(), c.After);
        // A read-only box still reports the click; only the state change is held back.
        EXPECT_EQ(f.Clicks, 1);
        // Space: pressed on the key's way down, toggled and clicked on its way up.
        uitest::PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // Both cases expect false, for different reasons: the normal box toggles back from true,
        // and the read-only one never left false.
        EXPECT_EQ(f.Box->Checked(), false);
        EXPECT_EQ(f.Clicks, 2);
    }
}

TEST(ZvCheckBox, APressReleasedOutsideNeitherTogglesNorClicks) {
    TBoxForm f;
    uitest::MouseDown(f.Box, 5, 8);
    // x 150 is beyond the box's width of 98, so the press is dropped while the button is still
    // down.
    uitest::MouseMove(f.Box, 150, 8, Qt::LeftButton);
    EXPECT_FALSE(f.Box->Pressed());
    uitest::MouseUp(f.Box, 150, 8);
    EXPECT_FALSE(f.Box->Checked());
    EXPECT_EQ(f.Clicks, 0);
}

TEST(ZvCheckBox, SettingTheStateFiresNoClickAndToggleRespectsReadOnly) {
    TZvCheckBox box(nullptr);
    int clicks = 0;
    box.OnClick = [&](ui::TControl*) { ++clicks; };
    box.SetState(ui::cbGrayed);
    // The grayed state does not count as checked.
    EXPECT_FALSE(box.Checked());
    box.SetChecked(true);
    EXPECT_EQ(box.State(), ui::cbChecked);
    box.ReadOnly = true;
    box.Toggle();
    EXPECT_TRUE(box.Checked());
    box.ReadOnly = false;
    box.Toggle();
    EXPECT_FALSE(box.Checked());
    // None of the state setters or Toggle calls above may fire OnClick, which belongs to user
    // input; code can therefore set a box without running its handler.
    EXPECT_EQ(clicks, 0);
}

TEST(ZvCheckBox, TheBoxLiesByAlignmentAndVerticalAlignment) {
    struct TCase {
        bool Themed;
        ui::TAlignment Alignment;
        ui::TTextLayout VAlign;
        ui::TRect Box;
    };
    // The expected places assume the default size of 98 by 20. The box is 14 square with themes
    // and 13 without. Themed, right-aligned and centred, it lies at x 98 - 15 = 83 and y 10 - 6 =
    // 4; unthemed at the bottom, y is 20 - 17 = 3.
    const TCase cases[] = {
        {true, ui::taLeftJustify, ui::tlTop, ui::Bounds(0, 4, 14, 14)},
        {true, ui::taRightJustify, ui::tlCenter, ui::Bounds(98 - 15, 20 / 2 - 6, 14, 14)},
        {true, ui::taLeftJustify, ui::tlBottom, ui::Bounds(0, 20 - 14, 14, 14)},
        {false, ui::taRightJustify, ui::tlTop, ui::Bounds(98 - 13, 4, 13, 13)},
        {false, ui::taLeftJustify, ui::tlBottom, ui::Bounds(0, 20 - 17, 13, 13)},
    };
    for (const TCase& c : cases) {
        // ThemesActive is shared by the whole platform layer, so each case opens its own scope
        // before changing it.
        ui::TPlatformFactsScope scope;
        ui::PlatformFacts().ThemesActive = c.Themed;
        TZvCheckBox box(nullptr);
        box.SetAlignment(c.Alignment);
        box.SetButtonVertAlign(c.VAlign);
        EXPECT_EQ(box.BoxRect(), c.Box);
    }
}

TEST(ArrowWindow, OutlinesPointAtTheDropPosition) {
    struct TCase {
        TArrowDirection Dir;
        std::array<ui::TPoint, 7> Outline;
        ui::TPoint Tip;
        QPoint Inside;  // on the shaft
    };
    // The direction names do not tell the side of the tip for the sideways arrows: arrLeft has its
    // tip at the right end, x 8, and arrRight at x 0.
    const TCase cases[] = {
        {arrUp, {{{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}}}, {5, 0}, {5, 7}},
        {arrDown, {{{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}}}, {5, 8}, {5, 2}},
        {arrLeft, {{{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}}}, {8, 5}, {2, 5}},
        {arrRight, {{{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}}}, {0, 5}, {6, 5}},
    };
    ui::TForm* form = uitest::NewForm();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dir);
        auto* w = new TArrowWindow(form, c.Dir);
        EXPECT_EQ(w->Dir(), c.Dir);
        EXPECT_EQ(w->Arrow(), c.Outline);
        EXPECT_EQ(w->Parent(), form);
        EXPECT_FALSE(w->Visible());
        EXPECT_EQ(w->Color(), ui::clLime);
        // The tip is the outline's extreme point on the side it points to.
        if (c.Dir == arrLeft || c.Dir == arrRight) {
            int extreme = c.Outline[0].X;
            for (const ui::TPoint& p : c.Outline)
                extreme = c.Dir == arrLeft ? std::max(extreme, p.X) : std::min(extreme, p.X);
            EXPECT_EQ(extreme, c.Tip.X);
            // The extreme compares x alone, so this also makes sure the expected tip is a real
            // corner of the outline.
            EXPECT_NE(std::find(c.Outline.begin(), c.Outline.end(), c.Tip), c.Outline.end());
        }
        // The window's shape: the shaft is inside, the corners beside the head are not.
        const QRegion& shape = w->WindowRegion();
        EXPECT_TRUE(shape.contains(c.Inside));
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        // Shown, it paints the arrow in its colour.
        w->SetBounds(20, 20, w->Width(), w->Height());
        // The window starts hidden, so it has to be shown and repainted before its pixels can be
        // read.
        w->Show();
        w->Repaint();
        EXPECT_EQ(w->SurfacePixel(c.Inside.x(), c.Inside.y()), ui::clLime);
    }
    delete form;
}

}  // namespace
}  // namespace grid
