// The grid button: look presets (and the number kept), theme adaptation, groups, toggles, the
// drop-down part, the band gradient, the grey disabled glyph and the checked look on screen.
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/grid_button.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Drives the grid button through simulated mouse input and property setters, then reads back its
// state, its recorded clicks or the pixels of its form. The fixture owns a 200 x 100 form and puts
// 60 x 23 buttons on it, each of which adds itself to one shared click list, so a test can check
// both how many clicks fired and in which order. Tests of presets, themes and glyphs need no
// window and build the button with a null owner. Tests of the screen must repaint the form before
// they read a pixel.
struct TButtonForm {
    TButtonForm() : Form(uitest::NewForm(0, 0, 200, 100)) {}
    ~TButtonForm() { delete Form; }
    TZvGridButton* Add(int left, int group = 0) {
        auto* b = new TZvGridButton(Form);
        b->SetParent(Form);
        b->SetBounds(left, 10, 60, 23);
        b->SetGroupIndex(group);
        // The handler captures the fixture's address, so a fixture must stay where it was built
        // for as long as its buttons can fire.
        b->OnClick = [this, b](ui::TControl*) { Clicks.push_back(b); };
        return b;
    }
    // The coordinates count from the button's own corner: the default 5 also hits a button placed
    // at left 70. The press and the release share one point, so they make a complete click.
    static void Click(TZvGridButton* b, int x = 5) {
        uitest::MouseDown(b, x, 5);
        uitest::MouseUp(b, x, 5);
    }
    ui::TForm* Form;
    std::vector<TZvGridButton*> Clicks;
};

// One row per preset: the fill colours as start and end pairs, the two border colours and the
// rounding. A colour holds red in its lowest byte, so 0x0000FF is red.
struct TLookCase {
    int Look;
    ui::TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown, BorderHot;
    bool Rounded;
};

TEST(GridButton, LookPresetsSetTheirColoursAndKeepTheirNumber) {
    constexpr ui::TColor N = ui::clNone;
    const TLookCase cases[] = {
        {0, 0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, N, 0xAF987A, 0xC3CECE,
         true},
        {1, ui::clBtnFace, N, 0xEED2C1, N, 0xE2B598, N, 0xE8E6E1, N, 0xC56A31, 0xC56A31, false},
        {2, 0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0, false},
        {3, 0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0, false},
        {4, 0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0, 0, false},
        {5, ui::clBtnFace, N, ui::clBtnFace, N, 0xD8D3D2, N, 0xCAC7C7, N, N, N, false},
        {6, 0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080,
         0x808080, false},
    };
    for (const TLookCase& c : cases) {
        SCOPED_TRACE(c.Look);
        // A new button for each row keeps colours of the preset before from hiding one that the
        // current preset fails to set.
        TZvGridButton b(nullptr);
        // Flat and the border colour first get values no preset leaves in place. Without this the
        // last checks of the loop could pass on a button whose preset never touched them.
        b.SetFlat(false);
        b.SetBorderColor(0x123456);
        b.SetLook(c.Look);
        EXPECT_EQ(b.Look(), c.Look);
        EXPECT_EQ(b.Color(), c.Color);
        EXPECT_EQ(b.ColorTo(), c.ColorTo);
        EXPECT_EQ(b.ColorHot(), c.Hot);
        EXPECT_EQ(b.ColorHotTo(), c.HotTo);
        EXPECT_EQ(b.ColorDown(), c.Down);
        EXPECT_EQ(b.ColorDownTo(), c.DownTo);
        EXPECT_EQ(b.ColorChecked(), c.Checked);
        EXPECT_EQ(b.ColorCheckedTo(), c.CheckedTo);
        EXPECT_EQ(b.BorderDownColor(), c.BorderDown);
        EXPECT_EQ(b.BorderHotColor(), c.BorderHot);
        EXPECT_EQ(b.BorderColor(), ui::clNone);
        // Only look 0 rounds the corners; looks 1 to 6 expect false.
        EXPECT_EQ(b.Rounded(), c.Rounded);
        EXPECT_TRUE(b.Flat());
    }
}

TEST(GridButton, ALookOutsideThePresetsChangesNothing) {
    // 7 lies just past the last preset, -1 just before the first, and 100 far outside.
    for (const int look : {7, -1, 100}) {
        SCOPED_TRACE(look);
        TZvGridButton b(nullptr);
        b.SetLook(3);
        // Two colours are changed after look 3, so the checks catch a fallback to some other
        // preset and also a second application of look 3, which would wipe both of them.
        b.SetColorHot(0x010203);
        b.SetBorderColor(0x040506);
        b.SetLook(look);
        EXPECT_EQ(b.Look(), 3);
        EXPECT_EQ(b.Color(), 0xCFF0EAu);
        EXPECT_EQ(b.ColorHot(), 0x010203u);
        EXPECT_EQ(b.BorderColor(), 0x040506u);
    }
}

TEST(GridButton, ThemeAdaptationFollowsTheDesktopScheme) {
    // Scheme_ is the number expected from GridButtonXPScheme and Look the preset that follows from
    // it. In each row the look is the scheme plus one: HomeStead gives 2 and so look 3, while an
    // unknown name such as Royale gives 0 and so look 1.
    struct TCase {
        const char* Scheme;
        bool Themes;
        int Major, Minor;
        int Scheme_, Look;
    };
    const TCase cases[] = {
        {"NormalColor", true, 10, 0, 1, 2},
        {"HomeStead", true, 10, 0, 2, 3},
        {"Metallic", true, 5, 1, 3, 4},
        {"Royale", true, 10, 0, 0, 1},
        {"NormalColor", false, 10, 0, 0, 1},
        {"NormalColor", true, 5, 0, 0, 1},  // before 5.1 there are no visual styles
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Scheme);
        // The scope object must exist before the facts are changed and lasts until the end of the
        // case, so the button is built and read under these facts.
        ui::TPlatformFactsScope scope;
        ui::PlatformFacts().ColorSchemeName = QString::fromLatin1(c.Scheme);
        ui::PlatformFacts().ThemesActive = c.Themes;
        ui::PlatformFacts().WindowsMajor = c.Major;
        ui::PlatformFacts().WindowsMinor = c.Minor;
        EXPECT_EQ(GridButtonXPScheme(), c.Scheme_);
        TZvGridButton b(nullptr);
        // The look is read straight after this call, so adaptation may not wait for a repaint or a
        // theme message.
        b.SetAutoThemeAdapt(true);
        EXPECT_EQ(b.Look(), c.Look);
    }
}

TEST(GridButton, PressingTheSecondOfAGroupRaisesTheFirst) {
    TButtonForm f;
    TZvGridButton* a = f.Add(0, 1);
    TZvGridButton* b = f.Add(70, 1);
    TZvGridButton* other = f.Add(140, 2);
    other->SetDown(true);
    // A speed button of the kernel in the same group index is another kind of group.
    auto* speed = new ui::TSpeedButton(f.Form);
    speed->SetParent(f.Form);
    speed->SetBounds(0, 50, 20, 20);
    speed->SetGroupIndex(1);
    // It goes down before the clicks, so the later check can tell whether pressing a grid button
    // with the same group index raises it.
    speed->SetDown(true);
    f.Click(a);
    EXPECT_TRUE(a->Down());
    f.Click(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(other->Down()) << "another group stays as it was";
    EXPECT_TRUE(speed->Down());
    // Comparing the whole list proves that each press fired once and in order, and that raising
    // the first button did not count as a click.
    EXPECT_EQ(f.Clicks, (std::vector<TZvGridButton*>{a, b}));
}

TEST(GridButton, TheLastButtonDownOfAGroupStaysDownUnlessAllUpIsAllowed) {
    TButtonForm f;
    TZvGridButton* a = f.Add(0, 1);
    a->SetDown(true);
    f.Click(a);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(f.Clicks.size(), 1u) << "the click still fires";
    // The rule also holds for a change made in code, not just for the mouse: the group's only down
    // button refuses to go up.
    a->SetDown(false);
    EXPECT_TRUE(a->Down());
    // With this set, the same click that had no effect on the state above now raises the button.
    a->SetAllowAllUp(true);
    f.Click(a);
    EXPECT_FALSE(a->Down());
    // A push button without a group is never down.
    TZvGridButton* plain = f.Add(70);
    // Add gave this button group 0, the value for no group, so the setter leaves it up.
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
}

TEST(GridButton, ACheckButtonTogglesOnEveryClickInsideAlsoWithoutAGroup) {
    TButtonForm f;
    TZvGridButton* b = f.Add(0);
    b->SetStyle(tasCheck);
    // The button starts up, so three clicks take it down, up and down. It ends down, which is the
    // state the cancelled press below has to preserve.
    for (const bool expected : {true, false, true}) {
        f.Click(b);
        EXPECT_EQ(b->Down(), expected);
    }
    EXPECT_EQ(f.Clicks.size(), 3u);
    // A press dragged out and released outside is cancelled: no toggle, no click.
    uitest::MouseDown(b, 5, 5);
    // The button is 60 pixels wide, so x = 150 is well outside. The left button is passed as held,
    // which makes the move a drag and not a hover.
    uitest::MouseMove(b, 150, 5, Qt::LeftButton);
    uitest::MouseUp(b, 150, 5);
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(f.Clicks.size(), 3u);
    // Without a group nothing has to stay down, so a check button can be raised in code, and its
    // drawing state follows.
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(b->State(), ui::bsUp);
}

TEST(GridButton, TheDropDownPartDropsDownAndNeverClicks) {
    TButtonForm f;
    TZvGridButton* b = f.Add(0);
    b->SetDropDownButton(true);
    int dropped = 0;
    b->OnDropDown = [&](ui::TControl* sender) {
        EXPECT_EQ(sender, b);
        ++dropped;
    };
    // The drop-down part is the last 11 pixels of the 60: x = 49 is its first pixel, 58 lies
    // inside it, and 48, tried further down, already belongs to the button proper.
    f.Click(b, 60 - 11);
    f.Click(b, 60 - 2);
    EXPECT_EQ(dropped, 2);
    EXPECT_TRUE(f.Clicks.empty());
    // One pixel further left the press is an ordinary click: the drop count stays at 2 and the
    // click list gets its first entry.
    f.Click(b, 60 - 12);
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(f.Clicks.size(), 1u);
}

TEST(GridButton, TheGradientHasSixteenBandsFromTopToBottom) {
    ui::TBitmap bmp(4, 32);
    GridButtonGradient(bmp.Canvas(), 0x000000, 0x0000F0, ui::clNone, ui::Rect(0, 0, 4, 32));
    // The end colour 0xF0 is 240, so 16 bands rise by 240 / 16 = 15 each. Band 3 starts at row 6
    // and has the value 45; row 8 is overpainted by band 4, which is why row 7 is read.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        // Band i starts at 2i and is 3 pixels long, so its second pixel is its own.
        EXPECT_EQ(bmp.Canvas().Pixel(1, 2 * i + 1), static_cast<ui::TColor>(15 * i));
    }
    // The last band is 15 * 15 = 225: the gradient stops one step short of its end colour of 240.
    EXPECT_EQ(bmp.Canvas().Pixel(1, 31), 225u);
    // A frame follows the bands.
    GridButtonGradient(bmp.Canvas(), ui::clBtnFace, 0x0000F0, 0x00FF00, ui::Rect(0, 0, 4, 32));
    // Column 0 belongs to the frame, while column 1 still shows the bands.
    EXPECT_EQ(bmp.Canvas().Pixel(0, 10), 0x00FF00u);
    EXPECT_EQ(bmp.Canvas().Pixel(1, 1), ui::ColorToRGB(ui::clBtnFace)) << "system colours resolve first";
}

TEST(GridButton, AGlyphGivesAGreyDisabledGlyphAndAGreySilhouette) {
    ui::TBitmap glyph(2, 2);
    glyph.Canvas().SetPixel(0, 0, 0x1F140A);  // red 10, green 20, blue 31: mean 20.33
    glyph.Canvas().SetPixel(1, 0, 0xFFFFFF);
    glyph.Canvas().SetPixel(0, 1, 0x00FF00);  // bottom-left: the transparent colour
    glyph.Canvas().SetPixel(1, 1, 0x00FF00);
    TZvGridButton b(nullptr);
    // Setting the glyph alone must produce both derived pictures, as nothing else is called before
    // they are read.
    b.SetGlyph(glyph);
    // The mask drops the alpha byte of the QRgb value, so the check covers the colour alone.
    EXPECT_EQ(b.GlyphDisabled().Image().pixel(0, 0) & 0xFFFFFF, 0x6A6A6Au);  // 20 / 2 + 96 = 106
    EXPECT_EQ(b.GlyphDisabled().Image().pixel(1, 0) & 0xFFFFFF, 0xDFDFDFu);  // 255 / 2 + 96 = 223
    EXPECT_EQ(b.GlyphShade().Image().pixel(0, 0) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(b.GlyphShade().Image().pixel(1, 1) & 0xFFFFFF, 0x00FF00u) << "QRgb order: green either way";
    // A disabled glyph of its own is kept.
    ui::TBitmap own(2, 2);
    own.Canvas().Brush.SetColor(0x0000FF);
    own.Canvas().FillRect(ui::Rect(0, 0, 2, 2));
    TZvGridButton c(nullptr);
    // The order matters: the disabled glyph is there first, so SetGlyph has to notice it and not
    // put its grey version in its place.
    c.SetGlyphDisabled(own);
    c.SetGlyph(glyph);
    EXPECT_EQ(c.GlyphDisabled().Image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // red, in QRgb order
}

TEST(GridButton, ACheckedButtonShowsItsCheckedColourAndAHoveredOneItsHotColour) {
    TButtonForm f;
    TZvGridButton* b = f.Add(10);
    // Look 5 has no second colours, so each state fills the face with one colour and a single
    // pixel is enough to tell them apart.
    b->SetLook(5);
    b->SetStyle(tasCheck);
    // An empty caption keeps text off the pixel that is read. Form point (40, 20) is (30, 10)
    // inside the button, near its middle.
    b->SetCaption(QString());
    f.Form->Repaint();
    EXPECT_EQ(f.Form->SurfacePixel(40, 20), ui::ColorToRGB(ui::clBtnFace));
    b->SetDown(true);
    f.Form->Repaint();
    EXPECT_EQ(f.Form->SurfacePixel(40, 20), 0xCAC7C7u);
    b->SetDown(false);
    // The hot colour of look 5 equals its normal colour, so a hover would not show without a
    // different one. The button is raised first, so that the checked colour does not take part.
    b->SetColorHot(0x3366CC);
    uitest::MouseMove(b, 30, 10);
    EXPECT_TRUE(b->MouseInControl());
    f.Form->Repaint();
    EXPECT_EQ(f.Form->SurfacePixel(40, 20), 0x3366CCu);
}

}  // namespace
}  // namespace grid
