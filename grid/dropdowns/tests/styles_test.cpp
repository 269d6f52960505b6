// The named looks, colour tones and selection colours, and the small drawing routines.
#include "fixture.h"
#include "grid/support/draw_gradient.h"

#include <array>
#include <set>

using namespace grid;
using namespace ui;
using dropdowntest::DropDownFixture;

namespace {

// Pins the colours that styles, selection styles and tones write to the drop-down, and the results
// of the small colour, gradient and text routines. The look test walks a table with one row for
// each named look, applies it to the fixture's edit and compares the pop-up, strip and button
// colours with the row. The 14 button colours travel as an array in one fixed order, shared by the
// table and the function that reads them back. Colours written as numbers hold blue in the high
// byte and red in the low one.
class StylesTest : public DropDownFixture {};

// The 14 button colours in the order Color, ColorTo, BorderColor, ColorHot, ColorHotTo,
// BorderColorHot, ColorDown, ColorDownTo, BorderColorDown, ColorDisabled, ColorDisabledTo,
// ColorChecked, ColorCheckedTo, BorderColorChecked.
using TButtonColours = std::array<TColor, 14>;

// The order here must match the table's arrays place by place; swapping two getters would compare
// the wrong colours and make the reported index misleading.
TButtonColours ButtonColours(const TZvButtonAppearance& a) {
    return {a.Color(),           a.ColorTo(),           a.BorderColor(),     a.ColorHot(),
            a.ColorHotTo(),      a.BorderColorHot(),    a.ColorDown(),       a.ColorDownTo(),
            a.BorderColorDown(), a.ColorDisabled(),     a.ColorDisabledTo(), a.ColorChecked(),
            a.ColorCheckedTo(),  a.BorderColorChecked()};
}

// Gives all 14 the same value, so the order of the setters does not matter. They need one common
// signature, or the type of the braced list could not be deduced.
void SetButtonColours(TZvButtonAppearance& a, TColor c) {
    for (auto set : {&TZvButtonAppearance::SetColor, &TZvButtonAppearance::SetColorTo,
                     &TZvButtonAppearance::SetBorderColor, &TZvButtonAppearance::SetColorHot,
                     &TZvButtonAppearance::SetColorHotTo, &TZvButtonAppearance::SetBorderColorHot,
                     &TZvButtonAppearance::SetColorDown, &TZvButtonAppearance::SetColorDownTo,
                     &TZvButtonAppearance::SetBorderColorDown, &TZvButtonAppearance::SetColorDisabled,
                     &TZvButtonAppearance::SetColorDisabledTo, &TZvButtonAppearance::SetColorChecked,
                     &TZvButtonAppearance::SetColorCheckedTo, &TZvButtonAppearance::SetBorderColorChecked})
        (a.*set)(c);
}

// The Office looks share their hot, down, disabled and down-button colours; the 2010 looks theirs.
constexpr TButtonColours Office(TColor c, TColor to) {
    // Only the first two places vary. The normal border is clNone, so these buttons have a border
    // only when hot, down or checked.
    return {c,        to,       clNone,   0xEBFDFF, 0xACECFF, 0x99CEDB, 0xAAD9FF,
            0x6EBBFF, 0x42AEFE, 0xF2F2F2, 0xB6B6B6, 0x76AFF1, 0x4190F3, 0x45667B};
}
constexpr TButtonColours Office2010(TColor c, TColor to, TColor border) {
    // Here the normal border is an argument too, and the second colours for hot, down and checked
    // are clNone.
    return {c,      to,       border,   0x8AE3FD, clNone,   0x58CAF1, 0x6CD0FF,
            clNone, 0x308AC2, 0xF2F2F2, 0xB6B6B6, 0x45E1FE, clNone,   0x4FA0CE};
}

TEST_F(StylesTest, EachLookWritesItsPopupStripAndButtonColours) {
    // Header and footer have columns of their own because looks may treat them differently:
    // tsWindowsVista swaps the two colours, and tsOffice2003Blue gives each strip another border.
    // The font colour is one column, checked against both strips.
    struct Row {
        TRUVIduze Style;
        TColor DropDownColor, DropDownColorTo, DropDownBorder;  // Kept: left unchanged
        TColor HeaderColor, HeaderColorTo, HeaderBorder, FooterColor, FooterColorTo, FooterBorder, Font;
        TButtonColours Buttons;
    };
    constexpr TColor Kept = 0x00123456;
    // System colours are compared as the symbolic values themselves, not resolved to RGB, so a
    // look has to store clBtnFace and not the shade it stands for on the machine.
    constexpr TColor Face = clBtnFace, High = clHighlight, Inactive = clInactiveCaption;
    const Row rows[] = {
        {tsOffice2003Blue, 0xFFFFFF, clNone, Kept, 0xFCE1CB, 0xE0A57D, 0x000000, 0xFCE1CB, 0xE0A57D, 0x962D00,
         0x000000, Office(0xFCE1CB, 0xE0A57D)},
        {tsOffice2003Silver, 0xFFFFFF, clNone, Kept, 0xECE2E1, 0xB39698, 0x947C7C, 0xECE2E1, 0xB39698,
         0x947C7C, 0x000000, Office(0xECE2E1, 0xB39698)},
        {tsOffice2003Olive, 0xFFFFFF, clNone, clNone, 0xCFF0EA, 0x8CC0B1, 0x588060, 0xCFF0EA, 0x8CC0B1,
         0x588060, 0x000000, Office(0xCFF0EA, 0x8CC0B1)},
        {tsOffice2003Classic,
         0xF2F2F2,
         0xF2F2F2,
         clNone,
         0x808080,
         0x808080,
         0x808080,
         0x808080,
         0x808080,
         0x808080,
         0xFFFFFF,
         {0xFFFFFF, 0xC9D1D5, clNone, 0xD2BDB6, 0xD2BDB6, 0x808080, 0xB59285, 0xB59285, 0x808080, 0xD8D5D4,
          0xD8D5D4, 0xD8D5D4, 0xD8D5D4, 0x808080}},
        {tsOffice2007Luna, 0xF3E5DA, 0xF0DED0, clNone, 0xFFEFE3, 0xFFD2AF, 0xFFD2AF, 0xFFEFE3, 0xFFD2AF,
         0xFFD2AF, 0x723708, Office(0xFFEFE3, 0xFFDDC4)},
        {tsOffice2007Obsidian, 0xFFFFFF, clNone, clNone, 0xF2F1F0, 0xC9C2BD, 0x5C534C, 0xF2F1F0, 0xC9C2BD,
         0x5C534C, 0x433C37, Office(0xF2F1F0, 0xC9C2BD)},
        {tsWindowsXP,
         0xFFFFFF,
         clNone,
         Kept,
         0xFFFFFF,
         Face,
         0x808080,
         0xFFFFFF,
         Face,
         0x808080,
         0x000000,
         {0xFFFFFF, Face, clNone, 0xEFD3C6, 0xEFD3C6, High, Inactive, Inactive, High, 0xB6B6B6, 0xB6B6B6,
          0xB9D8DC, 0xB9D8DC, 0x000000}},
        {tsWhidbey, 0xF5F9FA, 0xF5F9FA, clNone, 0xEBEEEF, 0x7E9898, 0x962D00, 0xEBEEEF, 0x7E9898, 0x962D00,
         0xFFFFFF, Office(0xFFFFFF, 0xDFEDF0)},
        {tsOffice2007Silver, 0xF8F4F1, 0xF0E8E3, clNone, 0xF8F7F6, 0xE8E0DB, 0x74706F, 0xF8F7F6, 0xE8E0DB,
         0x74706F, 0x8B4215, Office(0xF9F8F8, 0xE4E2DF)},
        {tsWindowsVista,
         0xFFFFFF,
         0xFFFFFF,
         0x979797,
         0xFFFDF9,
         0xFFFAF0,
         0xFCF2DA,
         0xFFFAF0,
         0xFFFDF9,
         0xFCF2DA,
         0x000000,
         {0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, 0xFFFFFF,
          0xFFFFFF, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A}},
        {tsWindows7,
         0xFFFFFF,
         0xFFFFFF,
         0x979797,
         0xFDFBFA,
         0xFDF3EB,
         0xFBD6B8,
         0xFDFBFA,
         0xFDF3EB,
         0xFBD6B8,
         0x000000,
         {0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xFFFFFF,
          0xFFFFFF, 0xFEF9F0, 0xFCDBC1, 0xCEA27D}},
        {tsTerminal,
         0xFFFFFF,
         0xFFFFFF,
         0x808080,
         Face,
         Face,
         clNone,
         Face,
         Face,
         clNone,
         0x000000,
         {Face, Face, clNone, 0xC0C0C0, 0xC0C0C0, 0x808080, High, High, 0x808080, Face, Face, Face, Face,
          High}},
        {tsOffice2010Blue, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFDF6EF, 0xF0DAC7, 0xC7B29F, 0xFDF6EF, 0xF0DAC7,
         0xC7B29F, 0x5B391E, Office2010(0xFDF6EF, 0xF0DAC7, 0xC7B29F)},
        {tsOffice2010Silver, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xFFFFFF, 0xEDE5E0, 0xD2CDC8, 0xFFFFFF, 0xEDE5E0,
         0xD2CDC8, 0x5B391E, Office2010(0xFFFFFF, 0xEDE5E0, 0xD2CDC8)},
        {tsOffice2010Black, 0xFFFFFF, 0xF1EFED, 0xEDEDEC, 0xBFBFBF, 0x919191, 0x6D6D6D, 0xBFBFBF, 0x919191,
         0x6D6D6D, 0xD7D7D6, Office2010(0xBFBFBF, 0x919191, 0xD7D7D6)},
    };
    std::set<TRUVIduze> looks;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Style);
        looks.insert(r.Style);
        // Every colour starts at a value no look gives, so a colour a look does not write shows.
        edit->DropDownBorderColor = Kept;
        // Runs before the style is set, so that a button colour the look leaves out still reads
        // 0x123456. The same value in the border lets the rows marked Kept, such as tsWindowsXP,
        // prove that the look leaves the border alone.
        SetButtonColours(edit->ButtonAppearance(), Kept);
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
        const TButtonColours buttons = ButtonColours(edit->ButtonAppearance());
        // The index in a failure is the place in the TButtonColours order: 3 is ColorHot, 11 is
        // ColorChecked.
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i], r.Buttons[i]) << "button colour " << i;
    }
    // The fifteen named looks: every style from the first to the last 2010 one but the custom one.
    EXPECT_EQ(looks.size(), 15u);
    // Relies on the enumerators being consecutive. The set count shows that 15 different styles
    // were tried, and this walk names the one that is missing. A look added within this range
    // needs a row in the table.
    for (int s = tsOffice2003Blue; s <= tsOffice2010Black; ++s) {
        if (s == tsCustom) continue;
        EXPECT_EQ(looks.count(static_cast<TRUVIduze>(s)), 1u) << s;
    }
}

TEST_F(StylesTest, TheCustomLookAndTheLaterLooksOnlyStoreTheStyle) {
    // A named look first, so that there are known colours to keep: white for the pop-up, which
    // differs from the default 0xF3E5DA. The two colours changed by hand then show that the later
    // styles do not write the strips or the buttons either.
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
    // The custom style writes nothing, so the second colour read next is the one scWindows7 left.
    edit->SetSelectionColorStyle(scCustom);
    EXPECT_EQ(edit->SelectionColorTo, TColor(0xFCDBC1));
}

TEST_F(StylesTest, ColourTonesColourTheDropButtonAndTheBorder) {
    TColorTones tones;
    // The first value of each group becomes a face of the drop button: normal, hot and down. The
    // second value of Background becomes the edit's border and the button's left edge.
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
    // The number is the percentage of the first colour: 20 of black leaves 80 of white, 255 × 0.8
    // = 204 = 0xCC. At 100 the first colour comes back unchanged, and below 0 counts as 0, which
    // gives the second.
    EXPECT_EQ(BlendColor(clBlack, clWhite, 20), TColor(0xCCCCCC));
    EXPECT_EQ(BlendColor(0x102030, clWhite, 100), TColor(0x102030));
    EXPECT_EQ(BlendColor(0x102030, clWhite, -3), TColor(clWhite));
    // The shifts are percentages for red, green and blue in that order, with fractions dropped:
    // red 0xE1 = 225 less 10% is 202 = 0xCA, green 240 becomes 216 = 0xD8, and blue stays.
    EXPECT_EQ(ShiftColor(0xF5F0E1, -10, -10, 0), TColor(0xF5D8CA));
    EXPECT_EQ(ShiftColor(0xF9D2B2, -10, -10, 0), TColor(0xF9BDA0));
    // A positive shift is no mirror of a negative one: it lifts the 0 to 10 but leaves 200 and 50
    // as they are.
    EXPECT_EQ(ShiftColor(RGB(200, 0, 50), 10, 10, 10), RGB(200, 10, 50));
    EXPECT_EQ(ShiftColor(RGB(200, 0, 50), -10, -10, -10), RGB(180, 0, 45));
}

TEST(DropDownRoutines, GradientBandsFromTheFirstColourOnAndZeroStepsPaintOneBand) {
    TBitmap b(20, 4);
    // Zero steps still paint the whole width, in the first colour.
    DrawGradient(b.Canvas(), clBlack, RGB(200, 100, 0), 0, {0, 0, 20, 4}, true);
    for (int x : {0, 10, 19}) EXPECT_EQ(b.Canvas().Pixel(x, 2), TColor(clBlack)) << x;
    DrawGradient(b.Canvas(), clBlack, RGB(200, 100, 0), 2, {0, 0, 20, 4}, true);
    EXPECT_EQ(b.Canvas().Pixel(0, 1), TColor(clBlack));
    // Two steps give two bands, at 0 and 1/2 of the way, so the right end is (100, 50, 0) and the
    // second colour itself is not reached.
    EXPECT_EQ(b.Canvas().Pixel(19, 1), RGB(100, 50, 0));
    TBitmap v(4, 21);
    // With false the bands run from top to bottom. Four bands of 5 cover rows 0 to 19; row 20 is
    // the remainder and shows the last band's colour.
    DrawGradient(v.Canvas(), clWhite, clBlack, 4, {0, 0, 4, 21}, false);
    // Bands of 5 pixels: 255 plus the rounded steps 0, -64 (-63.75), -128 (-127.5, to even), -191.
    EXPECT_EQ(v.Canvas().Pixel(1, 0), TColor(clWhite));
    EXPECT_EQ(v.Canvas().Pixel(1, 6), RGB(191, 191, 191));
    EXPECT_EQ(v.Canvas().Pixel(1, 11), RGB(127, 127, 127));
    EXPECT_EQ(v.Canvas().Pixel(1, 20), RGB(64, 64, 64));
}

TEST(DropDownRoutines, TextSizeAndTruncation) {
    TMeasuringCanvas c;
    // An empty text has no height either, not that of a blank line.
    EXPECT_EQ(GetTextSize(c, ""), (TSize{0, 0}));
    EXPECT_EQ(GetTextSize(c, "abc").cx, c.TextWidth("abc"));
    EXPECT_EQ(TruncateText(c, "abcdef", 1000, true), "abcdef");
    // The spare pixel makes the result independent of whether a text exactly as wide as the limit
    // counts as fitting, and is too little for another letter.
    const int limit = c.TextWidth("abc...") + 1;
    EXPECT_EQ(TruncateText(c, "abcdefgh", limit, true), "abc...");
    // Without dots the whole limit goes to letters, so a fourth one fits.
    EXPECT_EQ(TruncateText(c, "abcdefgh", c.TextWidth("abcd") + 1, false), "abcd");
    // A width of 0 does not cut everything away: the text comes back whole.
    EXPECT_EQ(TruncateText(c, "abcdefgh", 0, true), "abcdefgh");
}

}  // namespace
