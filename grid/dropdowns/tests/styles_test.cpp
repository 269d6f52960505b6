// The named looks, colour tones and selection colours, and the small drawing routines.
#include "fixture.h"
#include "grid/support/draw_gradient.h"

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

class StylesTest : public DropDownFixture {};

TEST_F(StylesTest, EachLookWritesItsPopupStripAndButtonColours) {
    struct Row {
        TRUVIduze Style;
        TColor DropDownColor, DropDownColorTo, DropDownBorder;  // border clNone + 1: left unchanged
        TColor HeaderColor, HeaderColorTo, HeaderBorder, FooterColor, FooterColorTo, FooterBorder, Font;
        TColor ButtonColor, ButtonHot, ButtonCheckedBorder;
    };
    constexpr TColor Kept = 0x00123456;
    const Row rows[] = {
        {tsOffice2003Blue, 0xFFFFFF, clNone, Kept, 0xFCE1CB, 0xE0A57D, 0x000000, 0xFCE1CB, 0xE0A57D, 0x962D00,
         0x000000, 0xFCE1CB, 0xEBFDFF, 0x45667B},
        {tsOffice2003Classic, 0xF2F2F2, 0xF2F2F2, clNone, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,
         0x808080, 0xFFFFFF, 0xFFFFFF, 0xD2BDB6, 0x808080},
        {tsOffice2007Luna, 0xF3E5DA, 0xF0DED0, clNone, 0xFFEFE3, 0xFFD2AF, 0xFFD2AF, 0xFFEFE3, 0xFFD2AF,
         0xFFD2AF, 0x723708, 0xFFEFE3, 0xEBFDFF, 0x45667B},
        {tsWindowsXP, 0xFFFFFF, clNone, Kept, 0xFFFFFF, clBtnFace, 0x808080, 0xFFFFFF, clBtnFace, 0x808080,
         0x000000, 0xFFFFFF, 0xEFD3C6, 0x000000},
        {tsWindowsVista, 0xFFFFFF, 0xFFFFFF, 0x979797, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFFFAF0, 0xFFFDF9,
         0xFCF2DA, 0x000000, 0xFFFDF9, 0xFEF9F0, 0xFEDF9A},
        {tsTerminal, 0xFFFFFF, 0xFFFFFF, 0x808080, clBtnFace, clBtnFace, clNone, clBtnFace, clBtnFace, clNone,
         0x000000, clBtnFace, 0xC0C0C0, clHighlight},
        {tsOffice2010Black, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xBFBFBF, 0x919191, 0x6D6D6D, 0xBFBFBF, 0x919191,
         0x6D6D6D, 0xD7D7D6, 0xBFBFBF, 0x8AE3FD, 0x4FA0CE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Style);
        edit->DropDownBorderColor = Kept;
        edit->SetComponentStyle(r.Style);
        EXPECT_EQ(edit->GetComponentStyle(), r.Style);
        EXPECT_EQ(edit->DropDownColor, r.DropDownColor);
        EXPECT_EQ(edit->DropDownColorTo, r.DropDownColorTo);
        EXPECT_EQ(edit->DropDownBorderColor, r.DropDownBorder);
        const THeaderAppearance& h = edit->DropDownHeader();
        const TFooterAppearance& f = edit->DropDownFooter();
        EXPECT_EQ(h.Color, r.HeaderColor);
        EXPECT_EQ(h.ColorTo, r.HeaderColorTo);
        EXPECT_EQ(h.BorderColor, r.HeaderBorder);
        EXPECT_EQ(f.Color, r.FooterColor);
        EXPECT_EQ(f.ColorTo, r.FooterColorTo);
        EXPECT_EQ(f.BorderColor, r.FooterBorder);
        EXPECT_EQ(h.Font.Color(), r.Font);
        EXPECT_EQ(f.Font.Color(), r.Font);
        EXPECT_EQ(edit->ButtonAppearance().Color(), r.ButtonColor);
        EXPECT_EQ(edit->ButtonAppearance().ColorHot(), r.ButtonHot);
        EXPECT_EQ(edit->ButtonAppearance().BorderColorChecked(), r.ButtonCheckedBorder);
    }
}

TEST_F(StylesTest, TheCustomLookAndTheLaterLooksOnlyStoreTheStyle) {
    edit->SetComponentStyle(tsOffice2003Blue);
    edit->DropDownHeader().Color = 0x010203;
    edit->ButtonAppearance().SetColor(0x040506);
    for (TRUVIduze style : {tsCustom, tsWindows8, tsOffice2013Gray}) {
        edit->SetComponentStyle(style);
        EXPECT_EQ(edit->GetComponentStyle(), style);
        EXPECT_EQ(edit->DropDownColor, TColor(0xFFFFFF));
        EXPECT_EQ(edit->DropDownHeader().Color, TColor(0x010203));
        EXPECT_EQ(edit->ButtonAppearance().Color(), TColor(0x040506));
    }
}

TEST_F(StylesTest, ConstructionAppliesTheDefaultLookAndSelectionColours) {
    EXPECT_EQ(edit->GetComponentStyle(), tsOffice2007Luna);
    EXPECT_EQ(edit->DropDownColor, TColor(0xF3E5DA));
    EXPECT_EQ(edit->SelectionColor, TColor(0xD7FFFD));
    EXPECT_EQ(edit->SelectionColorTo, TColor(0x58D4FC));
    edit->SetSelectionColorStyle(scWindows7);
    EXPECT_EQ(edit->SelectionColor, TColor(0xFCEBDC));
    edit->SetSelectionColorStyle(scCustom);
    EXPECT_EQ(edit->SelectionColorTo, TColor(0xFCDBC1));
}

TEST_F(StylesTest, ColourTonesColourTheDropButtonAndTheBorder) {
    TColorTones tones;
    tones.Background = {0x111111, 0x222222, 0};
    tones.Hover = {0x333333, 0, 0};
    tones.Selected = {0x444444, 0, 0};
    edit->SetColorTones(tones);
    EXPECT_EQ(edit->Button()->ButtonColor, TColor(0x111111));
    EXPECT_EQ(edit->Button()->ButtonColorHot, TColor(0x333333));
    EXPECT_EQ(edit->Button()->ButtonColorDown, TColor(0x444444));
    EXPECT_EQ(edit->BorderColor(), TColor(0x222222));
    // The button is then painted flat in the colours, never themed: face and arrow.
    edit->Button()->Repaint();
    EXPECT_EQ(edit->Button()->SurfacePixel(3, 3), TColor(0x111111));
    EXPECT_EQ(edit->Button()->SurfacePixel(0, 3), TColor(0x222222));
}

TEST(DropDownRoutines, BlendAndShiftColour) {
    EXPECT_EQ(BlendColor(clBlack, clWhite, 20), TColor(0xCCCCCC));
    EXPECT_EQ(BlendColor(0x102030, clWhite, 100), TColor(0x102030));
    EXPECT_EQ(BlendColor(0x102030, clWhite, -3), TColor(clWhite));
    EXPECT_EQ(ShiftColor(0xF5F0E1, -10, -10, 0), TColor(0xF5D8CA));
    EXPECT_EQ(ShiftColor(0xF9D2B2, -10, -10, 0), TColor(0xF9BDA0));
    EXPECT_EQ(ShiftColor(RGB(200, 0, 50), 10, 10, 10), RGB(200, 10, 50));
    EXPECT_EQ(ShiftColor(RGB(200, 0, 50), -10, -10, -10), RGB(180, 0, 45));
}

TEST(DropDownRoutines, GradientBandsFromTheFirstColourOnAndZeroStepsPaintOneBand) {
    TBitmap b(20, 4);
    DrawGradient(b.Canvas(), clBlack, RGB(200, 100, 0), 0, {0, 0, 20, 4}, true);
    for (int x : {0, 10, 19}) EXPECT_EQ(b.Canvas().Pixel(x, 2), TColor(clBlack)) << x;
    DrawGradient(b.Canvas(), clBlack, RGB(200, 100, 0), 2, {0, 0, 20, 4}, true);
    EXPECT_EQ(b.Canvas().Pixel(0, 1), TColor(clBlack));
    EXPECT_EQ(b.Canvas().Pixel(19, 1), RGB(100, 50, 0));
    TBitmap v(4, 21);
    DrawGradient(v.Canvas(), clWhite, clBlack, 4, {0, 0, 4, 21}, false);
    // Bands of 5 pixels: 255 plus the rounded steps 0, -64 (-63.75), -128 (-127.5, to even), -191.
    EXPECT_EQ(v.Canvas().Pixel(1, 0), TColor(clWhite));
    EXPECT_EQ(v.Canvas().Pixel(1, 6), RGB(191, 191, 191));
    EXPECT_EQ(v.Canvas().Pixel(1, 11), RGB(127, 127, 127));
    EXPECT_EQ(v.Canvas().Pixel(1, 20), RGB(64, 64, 64));
}

TEST(DropDownRoutines, TextSizeAndTruncation) {
    TMeasuringCanvas c;
    EXPECT_EQ(GetTextSize(c, ""), (TSize{0, 0}));
    EXPECT_EQ(GetTextSize(c, "abc").cx, c.TextWidth("abc"));
    EXPECT_EQ(TruncateText(c, "abcdef", 1000, true), "abcdef");
    const int limit = c.TextWidth("abc...") + 1;
    EXPECT_EQ(TruncateText(c, "abcdefgh", limit, true), "abc...");
    EXPECT_EQ(TruncateText(c, "abcdefgh", c.TextWidth("abcd") + 1, false), "abcd");
    EXPECT_EQ(TruncateText(c, "abcdefgh", 0, true), "abcdefgh");
}

}  // namespace
