// Looks, styles, component styles, colour tones and the Windows XP colour schemes.
#include <gtest/gtest.h>

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"

namespace grid {
namespace {

using ui::clNone;

// A grid that counts its repaint requests.
class TLookGrid : public ZOzeVuzuroVize {
public:
    // Invalidate calls made while the base is being constructed do not reach the override, so the
    // count starts at 0. Later setters may add to it, so tests set it to 0 just before the call
    // they measure.
    TLookGrid() : ZOzeVuzuroVize(nullptr) {}
    int Invalidations = 0;
    void Invalidate() override {
        ++Invalidations;
        ZOzeVuzuroVize::Invalidate();
    }
};

// The three colours differ from the XP preset, so running the preset again would overwrite them.
// Neither that nor a repaint may happen when the look is already the current one.
TEST(GridLooks, WritingTheCurrentLookAgainChangesNothing) {
    TLookGrid g;
    ASSERT_EQ(g.Look(), glXP);
    g.SetBorderColor(0x123456);
    g.SetVUDGradientFrom(0x654321);
    g.SetSelectionColor(0x111111);
    g.Invalidations = 0;
    g.SetLook(glXP);
    EXPECT_EQ(g.BorderColor(), 0x123456u);
    EXPECT_EQ(g.VUDGradientFrom(), 0x654321u);
    EXPECT_EQ(g.SelectionColor(), 0x111111u);
    EXPECT_EQ(g.Invalidations, 0);
}

TEST(GridLooks, EachLookSetsItsFamilyOfColours) {
    struct TCase {
        TGridLook Start, Look;
        TRUVIduze Style;
        TGridSelectionStyle Selection;
        ui::TColor SelectionColour, ActiveCell, FixedFrom;
    };
    // Start always differs from Look, because setting the look a grid already has runs no preset.
    // That is why the XP row begins on the standard look.
    const TCase cases[] = {
        {glXP, glOffice2007, tsOffice2007Luna, ssOffice2007, 0x5EC1F1, 0x9DD8F9, 0xFBF9F6},
        {glXP, glVista, tsWindowsVista, ssVista, 0xEACAB6, 0xFDF8F1, 0xFFFFFF},
        {glXP, glWin7, tsWindows7, ssWin7, 0xEACAB6, 0xFCEBDC, 0xFDFCFA},
        {glStandard, glXP, tsWindowsXP, ssDefault, 0xEACAB6, 0xEACAB6, 0xFFFFFF},
        {glStandard, glVUD, tsWindowsXP, ssDefault, 0xEACAB6, 0xEACAB6, 0xFFFFFF},
        {glXP, glSoft, tsWindowsXP, ssDefault, ui::clHighlight, 0x808080, ui::ColorToRGB(ui::clBtnFace)},
        {glXP, glListView, tsWindowsXP, ssDefault, ui::clHighlight, 0x808080, 0xFFFFFF},
    };
    for (const TCase& c : cases) {
        TLookGrid g;
        g.SetLook(c.Start);
        // The scroll type and the border are set to values the look must replace, so the last two
        // expectations cannot pass on leftovers.
        g.SetScrollType(ssMetro);
        g.SetBorderColor(0);
        g.SetLook(c.Look);
        SCOPED_TRACE(static_cast<int>(c.Look));
        EXPECT_EQ(g.Look(), c.Look);
        EXPECT_EQ(g.ComponentStyle(), c.Style);
        EXPECT_EQ(g.SelectionStyle(), c.Selection);
        EXPECT_EQ(g.SelectionColor(), c.SelectionColour);
        EXPECT_EQ(g.ActiveCellColor, c.ActiveCell);
        // For the soft look the gradient holds the button face resolved to RGB, whereas the
        // selection colour above stays the unresolved system constant.
        EXPECT_EQ(g.VUDGradientFrom(), c.FixedFrom);
        EXPECT_EQ(g.ScrollType(), ssNormal);
        EXPECT_EQ(g.BorderColor(), 0xB99D7Fu);
    }
}

TEST(GridLooks, TheXPLookGivesTheHeaderItsHoverAndDownColours) {
    TLookGrid g;
    g.SetLook(glStandard);
    g.SetLook(glVUD);
    EXPECT_EQ(g.ControlLook().FixedGradientTo(), 0xC0C0C0u);
    // The hover and down colours are read from the grid's fixed gradient and the one above from
    // ControlLook; the look has to fill both.
    EXPECT_EQ(g.FixedGradient(fgHoverFrom), 0xCFD0D1u);
    EXPECT_EQ(g.FixedGradient(fgDownMirrorTo), 0x627376u);
    EXPECT_EQ(g.SearchFooter().Color(), 0xFFFFFFu) << "the footer takes the fixed gradient";
    EXPECT_EQ(g.GridLineColor(), 0xC0C0C0u);
    EXPECT_EQ(g.GridFixedLineColor(), 0x808080u);
}

TEST(GridLooks, TheCustomLookTouchesNoColourAndKeepsTheBorder) {
    TLookGrid g;
    g.SetBorderColor(0x010203);
    g.SetVUDGradientFrom(0x040506);
    g.SetScrollType(ssFlat);
    g.SetLook(glCustom);
    EXPECT_EQ(g.BorderColor(), 0x010203u);
    EXPECT_EQ(g.VUDGradientFrom(), 0x040506u);
    // The scroll type goes back to normal even here, so that reset is separate from the colour
    // presets that the custom look skips.
    EXPECT_EQ(g.ScrollType(), ssNormal);
}

// During loading the look is recorded but its preset does not run, so a selection colour that was
// set first is not overwritten by a look that follows it.
TEST(GridLooks, WhileLoadingTheBasicLooksLeaveTheColours) {
    TLookGrid g;
    g.BeginLoading();
    g.SetSelectionColor(0x0A0B0C);
    g.SetLook(glStandard);
    EXPECT_EQ(g.SelectionColor(), 0x0A0B0Cu);
    EXPECT_EQ(g.Look(), glStandard);
    g.Loaded();
}

TEST(GridStyles, EveryStyleReachesItsLookAndColours) {
    struct TCase {
        TZvGridStyle Style;
        TGridLook Look;
        TGridSelectionStyle Selection;
        ui::TColor Active, Selected, GridLines, FixedLines, Footer;
    };
    // Kept as system constants: the expectations compare the stored values, not the resolved RGB.
    const ui::TColor hl = ui::clHighlight, face = ui::clBtnFace;
    // Where the selection colour is the plain highlight, the style brought none of its own and the
    // look was already XP, so no preset supplied one. The Office 2010 and later styles share the
    // Office 2007 look but return the selection style to the default.
    const TCase cases[] = {
        {gsOffice2003Blue, glXP, ssDefault, 0x94E6FB, 0x94E6FB, 0xC0C0C0, 0x808080, 0xFCE1CB},
        {gsOffice2003Silver, glXP, ssDefault, 0x94E6FB, 0x94E6FB, 0xC0C0C0, 0x808080, 0xECE2E1},
        {gsOffice2003Olive, glXP, ssDefault, 0x94E6FB, 0x94E6FB, 0xC0C0C0, 0x808080, 0xCFF0EA},
        {gsOffice2003Classic, glXP, ssDefault, 0xD8D5D4, hl, 0xC0C0C0, 0x808080, 0xFFFFFF},
        {gsOffice2007Luna, glOffice2007, ssOffice2007, 0x9DD8F9, 0x5EC1F1, 0xF1EDEB, 0xD1BBA4, 0xFBF9F6},
        {gsOffice2007Obsidian, glOffice2007, ssOffice2007, 0x9DD8F9, 0x5EC1F1, 0xE5D7D0, 0x808080, 0xF7F7F7},
        {gsWindowsXP, glXP, ssDefault, face, hl, 0xC0C0C0, 0x808080, face},
        {gsWhidbey, glXP, ssDefault, 0x94E6FB, hl, 0xC0C0C0, 0x808080, 0xFFFFFF},
        {gsOffice2007Silver, glOffice2007, ssOffice2007, 0x99CCFF, 0x95C7F5, 0xE5D7D0, 0x808080, 0xF3F3F1},
        {gsWindowsVista, glVista, ssVista, 0xFDF8F1, 0xEACAB6, 0xECECF0, 0xD4D2D1, 0xFFFFFF},
        {gsWindows7, glWin7, ssWin7, 0xFCEBDC, 0xEACAB6, 0xECECF0, 0xD4D2D1, 0xFDFCFA},
        {gsOffice2010Blue, glOffice2007, ssDefault, 0x5BD5FF, 0xFFDBB7, 0xC0C0C0, 0xC7B0A0, 0xF5E7DA},
        {gsOffice2010Silver, glOffice2007, ssDefault, 0x5BD5FF, 0xFFDBB7, 0xC0C0C0, 0xBAB5B1, 0xE8E3DF},
        {gsOffice2010Black, glOffice2007, ssDefault, 0x5BD5FF, 0xFFDBB7, 0xC0C0C0, 0x444444, 0x6A6A6A},
        {gsWindows8, glOffice2007, ssDefault, 0xF7F6F5, 0xDAA026, 0xDCDBDA, 0xDCDBDA, 0xF7F6F5},
        {gsOffice2013white, glOffice2007, ssDefault, 0xEEEEEE, 0xDAA026, 0xD4D4D4, 0xD4D4D4, 0xEEEEEE},
        {gsOffice2013LightGray, glOffice2007, ssDefault, 0xFAFAFA, 0xDAA026, 0xC6C6C6, 0xC6C6C6, 0xFAFAFA},
        {gsOffice2013Gray, glOffice2007, ssDefault, 0xF3F3F3, 0xDAA026, 0xABABAB, 0xABABAB, 0xF3F3F3},
    };
    for (const TCase& c : cases) {
        TLookGrid g;  // starts on the XP look; a style that leaves the selection style keeps the look's
        g.SetStyle(c.Style);
        SCOPED_TRACE(static_cast<int>(c.Style));
        EXPECT_EQ(g.Look(), c.Look);
        EXPECT_EQ(g.SelectionStyle(), c.Selection);
        EXPECT_EQ(g.ActiveCellColor, c.Active);
        EXPECT_EQ(g.SelectionColor(), c.Selected);
        EXPECT_EQ(g.GridLineColor(), c.GridLines);
        EXPECT_EQ(g.GridFixedLineColor(), c.FixedLines);
        EXPECT_EQ(g.SearchFooter().Color(), c.Footer);
    }
}

TEST(GridStyles, Office2010BlueOnTheXPLookRunsTheLookChangeFirst) {
    TLookGrid g;
    // Black is not the preset's border colour, so finding 0xB99D7F afterwards proves that the look
    // change ran. The style's own colours must come after it, or the Office 2007 preset would
    // replace them.
    g.SetBorderColor(0);
    g.SetStyle(gsOffice2010Blue);
    EXPECT_EQ(g.Look(), glOffice2007);
    EXPECT_EQ(g.BorderColor(), 0xB99D7Fu) << "from the look change";
    // Indexed directly by the enumeration, so the entries must follow its order from fgFrom at 0
    // to fgDownBorder at 13.
    const ui::TColor fixed[] = {0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0x6BDFFF, 0xAFEFFF, 0xAFEFFF,
                                0xE6FCFF, 0x3ABFE8, 0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2};
    for (int c = fgFrom; c <= fgDownBorder; ++c)
        EXPECT_EQ(g.FixedGradient(static_cast<TFixedGradientColor>(c)), fixed[c]) << c;
    // ControlLook holds its own copy of gradient colours: the style clears its start colour while
    // the grid's start colour is set to 0xF5E7DA.
    EXPECT_EQ(g.ControlLook().FixedGradientFrom(), clNone);
    EXPECT_EQ(g.ControlLook().FixedGradientHoverBorder(), 0x3ABFE8u);
    EXPECT_EQ(g.SortSettings().HeaderColor(), 0xD6CEC7u);
    EXPECT_EQ(g.SortSettings().HeaderMirrorColorTo(), 0xD6CEC7u);
    EXPECT_EQ(g.SelectionColorTo(), clNone);
}

TEST(GridStyles, VistaLeavesTheControlLookHoverBorderAlone) {
    TLookGrid g;
    g.SetStyle(gsWindowsVista);
    // The hover border is stored both in the grid and in ControlLook, and this style writes only
    // the first.
    EXPECT_EQ(g.FixedGradient(fgHoverBorder), 0xE3C993u);
    EXPECT_EQ(g.ControlLook().FixedGradientHoverBorder(), 0xC0C0C0u) << "ControlLook.Init's value";
}

TEST(GridStyles, CustomOnlyResetsAndTerminalAlsoSetsTheStandardLook) {
    TLookGrid g;
    g.SetSelectionColor(0x222222);
    g.ActiveCellColor = 0x333333;
    g.SetSelectionStyle(ssWin7);
    g.Invalidations = 0;
    // The reset covers the selection's colour, text colour and style. The active cell colour and
    // the look are not part of it.
    g.SetStyle(gsCustom);
    EXPECT_EQ(g.SelectionColor(), ui::clHighlight);
    EXPECT_EQ(g.SelectionTextColor(), ui::clHighlightText);
    EXPECT_EQ(g.SelectionStyle(), ssDefault);
    EXPECT_EQ(g.ActiveCellColor, 0x333333u) << "no style colours";
    EXPECT_EQ(g.Look(), glXP);
    // At least one repaint is required; the exact number is left open.
    EXPECT_GT(g.Invalidations, 0);

    // Continues on the same grid, where the active cell colour is still 0x333333. The change from
    // XP to the standard look runs a preset, which replaces it with 0x808080.
    g.SetStyle(gsTerminal);
    EXPECT_EQ(g.Look(), glStandard);
    EXPECT_EQ(g.ActiveCellColor, 0x808080u) << "the standard look's preset";
}

// The style brings no selection colour of its own. What remains is the plain highlight when the
// look stays XP, or the XP preset's 0xEACAB6 when the grid has to change over from the standard
// look.
TEST(GridStyles, Office2003ClassicSelectionDependsOnWhetherTheLookChanges) {
    TLookGrid stays;  // already XP: no look preset runs
    stays.SetStyle(gsOffice2003Classic);
    EXPECT_EQ(stays.SelectionColor(), ui::clHighlight);

    TLookGrid changes;
    changes.SetLook(glStandard);
    changes.SetStyle(gsOffice2003Classic);
    EXPECT_EQ(changes.SelectionColor(), 0xEACAB6u);
    EXPECT_EQ(changes.ControlLook().FixedGradientFrom(), clNone);
    EXPECT_EQ(changes.VUDGradientTo(), 0xCCD4D8u);
}

TEST(GridComponentStyles, OnlyTheCustomStyleKeepsThinScrollBars) {
    for (TRUVIduze style : {tsCustom, tsOffice2010Blue, tsWhidbey}) {
        TLookGrid g;
        g.SetScrollType(ssMetro);
        g.SetComponentStyle(style);
        // Setting the custom style leaves ssMetro in place; the other two styles tried here return
        // the scroll bars to normal.
        EXPECT_EQ(g.ScrollType(), style == tsCustom ? ssMetro : ssNormal) << style;
    }
}

TEST(GridComponentStyles, TheStyleAskedForIsKeptThroughTheLookChange) {
    TLookGrid g;  // XP look: Office 2010 changes the look, whose preset stores Office 2007 Luna
    g.SetComponentStyle(tsOffice2010Blue);
    // The requested style has to be stored after the look's preset has run, otherwise
    // tsOffice2007Luna would be read back here.
    EXPECT_EQ(g.ComponentStyle(), tsOffice2010Blue);
    EXPECT_EQ(g.Look(), glOffice2007);
    EXPECT_EQ(g.ActiveCellColor, 0x5BD5FFu);
}

TEST(GridAppearance, MixerFactorIsClampedToAPercentage) {
    // Pairs of the value written and the value read back: 150 is cut to 100 and -5 raised to 0,
    // while both limits and a value between them pass unchanged.
    const std::pair<int, int> cases[] = {{150, 100}, {-5, 0}, {0, 0}, {100, 100}, {37, 37}};
    for (auto [in, out] : cases) {
        TLookGrid g;
        g.SetSelectionColorMixerFactor(in);
        EXPECT_EQ(g.SelectionColorMixerFactor(), out) << in;
    }
}

TEST(GridAppearance, XPSchemesAndAnOrdinalOutsideThemCountingAsNone) {
    struct TCase {
        int Scheme;
        ui::TColor From, To, MirrorTo, Active, ActiveTo, LookFrom, Footer, FooterTo;
    };
    // The Aero row has a white fixed gradient but takes the gray scheme's footer colours. The last
    // row passes 9, which is no scheme, and must give exactly the xpNone result.
    const TCase cases[] = {
        {xpBlue, 0xFCE1CB, 0xE0A57D, clNone, 0x94E6FB, 0x1595EE, 0xFCE1CB, 0xFCE1CB, 0xE0A57D},
        {xpGreen, 0xCFF0EA, 0x8CC0B1, clNone, 0x94E6FB, 0x1595EE, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1},
        {xpGray, 0xECE2E1, 0xB39698, clNone, 0x94E6FB, 0x1595EE, 0xECE2E1, 0xECE2E1, 0xB39698},
        {vistaAero, 0xFFFFFF, 0xFFFFFF, 0xF4F2F1, 0x94E6FB, 0x1595EE, 0xFFFFFF, 0xECE2E1, 0xB39698},
        {xpNone, 0xFFFFFF, ui::clBtnFace, clNone, 0xFFFFFF, 0xFFD9B3, clNone, 0xFFFFFF, 0xFFD9B3},
        {9, 0xFFFFFF, ui::clBtnFace, clNone, 0xFFFFFF, 0xFFD9B3, clNone, 0xFFFFFF, 0xFFD9B3},
    };
    for (const TCase& c : cases) {
        TLookGrid g;
        g.SetTheme(static_cast<TXPColorScheme>(c.Scheme));
        SCOPED_TRACE(c.Scheme);
        EXPECT_EQ(g.VUDGradientFrom(), c.From);
        EXPECT_EQ(g.VUDGradientTo(), c.To);
        EXPECT_EQ(g.VUDGradientMirrorTo(), c.MirrorTo);
        EXPECT_EQ(g.ActiveCellColor, c.Active);
        EXPECT_EQ(g.ActiveCellColorTo, c.ActiveTo);
        EXPECT_EQ(g.ControlLook().FixedGradientFrom(), c.LookFrom);
        EXPECT_EQ(g.SearchFooter().Color(), c.Footer);
        EXPECT_EQ(g.SearchFooter().ColorTo(), c.FooterTo);
    }
}

TEST(GridAppearance, ColourTonesRestyleTheWholeGrid) {
    // The first colour of a tone is used as the fill and the third as the text. The middle colours
    // are not looked at by the expectations below.
    TColorTones t;
    t.Background = {0xF0F0F0, 0xA0A0A0, 0x101010};
    t.Foreground = {0xC08040, 0x808080, 0x202020};
    t.Selected = {0x3060C0, 0x000000, 0xFFFFFF};
    t.Hover = {0xE0E0E0, 0, 0};
    TLookGrid g;
    // Begins on another style, so the classic look, the flat setting and the thin scroll bars must
    // all come from the tones.
    g.SetComponentStyle(tsOffice2007Luna);
    g.SetColorTones(t);
    EXPECT_EQ(g.ColorTones(), t);
    EXPECT_EQ(g.Look(), glClassic);
    EXPECT_TRUE(g.Flat());
    EXPECT_EQ(g.ScrollType(), ssMetro);
    EXPECT_EQ(g.FixedColor(), 0xC08040u);
    EXPECT_EQ(g.FixedFont().Color(), 0x202020u);
    EXPECT_EQ(g.FixedFont().Name(), DefaultUIFontName());
    EXPECT_EQ(g.Color(), 0xF0F0F0u);
    EXPECT_EQ(g.Font().Color(), 0x101010u);
    EXPECT_EQ(g.SelectionColor(), 0x3060C0u);
    EXPECT_EQ(g.SelectionTextColor(), 0xFFFFFFu);
    EXPECT_EQ(g.SelectionColorTo(), clNone);
    // This gray occurs nowhere in the tones: the normal grid lines have a constant colour, while
    // the fixed lines below are derived from the foreground fill.
    EXPECT_EQ(g.GridLineColor(), 0xE6E6E6u);
    EXPECT_EQ(g.GridFixedLineColor(), ShiftColorBrightness(0xC08040, -20));
    EXPECT_EQ(g.BorderStyle(), bsNone);
    EXPECT_EQ(g.ControlLook().ControlStyle(), csGlyph);
    EXPECT_EQ(g.ControlLook().CheckedGlyph().Width(), 16) << "the glyphs come from the resources";
    EXPECT_EQ(g.ControlLook().RadioOffGlyph().Height(), 16);
    EXPECT_TRUE(g.ControlLook().FlatButton());
    EXPECT_EQ(g.FloatingFooter().Color(), 0xC08040u);
    EXPECT_EQ(g.SearchFooter().ColorTo(), 0xC08040u);
    EXPECT_EQ(g.CellNode().NodeType(), cnFlat);
}

// Both functions write into a string the caller passes in. For the custom look they leave it
// untouched, so a caller must give the string a value first.
TEST(GridAppearance, LookNamesAndCaptionsLeaveTheTextForTheCustomLook) {
    const std::tuple<TGridLook, const char*, const char*> cases[] = {
        {glStandard, "glStandard", "Standard"}, {glXP, "glXP", "Windows XP"},
        {glVista, "glVista", "Windows Vista"},  {glOffice2007, "glOffice2007", "Office2007"},
        {glCustom, "before", "before"},
    };
    for (auto [look, name, caption] : cases) {
        QString n = "before", c = "before";
        ZOzeVuzuroVize::GetLookName(look, n);
        ZOzeVuzuroVize::GetLookCaption(look, c);
        EXPECT_EQ(n, name);
        EXPECT_EQ(c, caption);
    }
}

}  // namespace
}  // namespace grid

namespace grid {
namespace {

TEST(SearchFooterSettings, CaptionsOnlyForAFreshFooterAndChangeNotices) {
    // The flag decides whether captions and hints are filled with their English texts or left
    // empty.
    TSearchFooter plain(false), fresh(true);
    EXPECT_TRUE(plain.FindNextCaption().isEmpty());
    EXPECT_TRUE(plain.HintClose().isEmpty());
    EXPECT_EQ(fresh.FindNextCaption(), "Find &next");
    EXPECT_EQ(fresh.HintHighlight(), "Highlight occurrences");

    int changes = 0;
    plain.OnChange = [&](TSearchFooter*) { ++changes; };
    plain.SetShowFindNext(true);  // unchanged: no notice
    EXPECT_EQ(changes, 0);
    // The first real change, so exactly one notice. It also leaves the value false, which lets the
    // Assign check further down prove that the true was copied.
    plain.SetShowFindNext(false);
    EXPECT_EQ(changes, 1);
    plain.SetColor(plain.Color());  // the colour writers notify on every write
    EXPECT_EQ(changes, 2);

    // Both values now differ from those of the plain footer, so copying them by mistake would be
    // visible.
    fresh.AutoSearch = false;
    fresh.SetAutoThemeAdapt(true);
    plain.Assign(&fresh);
    EXPECT_EQ(plain.FindNextCaption(), "Find &next");
    EXPECT_TRUE(plain.ShowFindNext());
    EXPECT_TRUE(plain.AutoSearch) << "not copied";
    EXPECT_FALSE(plain.AutoThemeAdapt()) << "not copied";
    EXPECT_EQ(changes, 2) << "Assign fires nothing";
}

// The Office 2007 silver style ends its search footer in the mirror colour the fixed cells
// already have (the look kept, so nothing resets it); the other plain styles end it in no colour.
TEST(GridStyles, SilverFooterEndsInTheFixedCellsMirrorColour) {
    for (const TZvGridStyle style : {gsOffice2007Silver, gsOffice2007Obsidian}) {
        SCOPED_TRACE(static_cast<int>(style));
        TLookGrid g;
        // The look is set first so that the style finds it already in place; a look change would
        // run its preset over the colour planted on the next line.
        g.SetLook(glOffice2007);
        g.SettingsSetFixedGradient(fgMirrorTo, 0x123456);
        g.SetStyle(style);
        // The planted 0x123456 is no colour of either style, so finding it in the footer shows
        // that the silver style reads it from the fixed cells.
        EXPECT_EQ(g.SearchFooter().ColorTo(),
                  style == gsOffice2007Silver ? ui::TColor{0x123456} : ui::clNone);
    }
}

}  // namespace
}  // namespace grid
