/*
 * Checks how the combo, push and spin buttons of a cell are drawn in each style and state. The
 * themed, classic and flat styles are tested through a recording canvas: the logged calls are
 * filtered down to theme parts and frame controls and compared with expected strings built in the
 * same format. The colour set style makes no such calls, so it is tested by reading single pixels
 * back from a white image. Tests that use the themed style first set up the platform facts and
 * bind the theme library, since the outcome depends on both.
 */
#include "grid/support/cell_buttons.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/theme.h"

#include <gtest/gtest.h>

#include <functional>

#include "qstring_print.h"

using namespace grid;
using namespace ui;

namespace {

// Builds the log line expected for a themed part, with the rectangle last. Theme("button", 1, 4,
// kPush) gives "DrawThemeBackground button 1 4 0,0,60,20".
QString Theme(const char* cls, int part, int state, const TRect& r) {
    return QStringLiteral("DrawThemeBackground %1 %2 %3 %4,%5,%6,%7")
        .arg(QLatin1String(cls))
        .arg(part)
        .arg(state)
        .arg(r.Left)
        .arg(r.Top)
        .arg(r.Right)
        .arg(r.Bottom);
}

// Builds the log line expected for a frame control; unlike Theme, the rectangle comes before the
// numbers. The state flags are printed as one combined decimal number, so one flag too many or too
// few changes the text.
QString Frame(const TRect& r, std::uint32_t type, std::uint32_t state) {
    return QStringLiteral("DrawFrameControl %1,%2,%3,%4 %5 %6")
        .arg(r.Left)
        .arg(r.Top)
        .arg(r.Right)
        .arg(r.Bottom)
        .arg(type)
        .arg(state);
}

// The order matters: the values index the classic array in the fallback test.
enum TRoutine { Combo, Push, Spin };

// The themed and frame-control calls one routine makes on a 60 × 20 cell.
QStringList PartsAskedFor(TRoutine routine, int style, int state) {
    // Slightly larger than the cell, which leaves a margin at the right and bottom.
    TRecordingCanvas canvas(64, 24);
    const TRect cell{0, 0, 60, 20};
    const TCellButtonColors colors;
    switch (routine) {
        case Combo: DrawCellComboButton(canvas, nullptr, cell, style, state, colors); break;
        case Push: DrawCellPushButton(canvas, nullptr, cell, style, state, colors, QString()); break;
        case Spin: DrawCellSpinButtons(canvas, nullptr, cell, style, state, colors); break;
    }
    // Keeps the order of the calls, so a spin button yields its up half before its down half.
    // Other logged calls are dropped, which is why a colour set button gives an empty list.
    QStringList parts;
    for (const QString& call : canvas.Calls())
        if (call.startsWith(QLatin1String("DrawThemeBackground")) ||
            call.startsWith(QLatin1String("DrawFrameControl")))
            parts << call;
    return parts;
}

// Where the parts go on a 60 × 20 cell: the combo button 17 wide, 2 in from the right, 1 in from
// top and bottom; the spin buttons 15 wide, moved 1 left and up, halved at 9.
const TRect kCombo{41, 1, 58, 19};
// The push button fills the whole cell.
const TRect kPush{0, 0, 60, 20};
// The moved cell spans rows -1 to 18, so the up half begins one row above the cell. The unthemed
// down half starts at 10 instead of 9, which leaves row 9 free between the halves.
const TRect kSpinUp{44, -1, 59, 9}, kSpinDownThemed{44, 9, 59, 19}, kSpinDown{44, 10, 59, 19};

// One row of the table: the calls expected, in drawing order, for a routine in a given style and
// state. An empty Expected means that neither kind of call may appear.
struct TCase {
    TRoutine Routine;
    int Style, State;
    QStringList Expected;
};

TEST(CellButtons, EachRoutineStyleAndStateAsksForItsThemedPartOrFrameControl) {
    TPlatformFactsScope facts;
    BindThemeLibrary();
    // The base flags that style and state flags are added to: a flat, disabled combo button
    // expects combo | DFCS_FLAT | DFCS_INACTIVE.
    const std::uint32_t combo = DFCS_SCROLLCOMBOBOX, push = DFCS_BUTTONPUSH;
    // Rows that differ only in state but expect the same calls pin down that those states look
    // alike. The flat spin button in the down state, for example, carries no DFCS_PUSHED.
    const TCase cases[] = {
        // The combo button knows only disabled from the other states.
        {Combo, cbsThemed, cbstNormal, {Theme("combobox", 1, 1, kCombo)}},
        {Combo, cbsThemed, cbstHot, {Theme("combobox", 1, 1, kCombo)}},
        {Combo, cbsThemed, cbstDown, {Theme("combobox", 1, 1, kCombo)}},
        {Combo, cbsThemed, cbstDisabled, {Theme("combobox", 1, 4, kCombo)}},
        {Combo, cbsClassic, cbstNormal, {Frame(kCombo, DFC_SCROLL, combo)}},
        {Combo, cbsClassic, cbstDown, {Frame(kCombo, DFC_SCROLL, combo)}},
        {Combo, cbsClassic, cbstDisabled, {Frame(kCombo, DFC_SCROLL, combo | DFCS_INACTIVE)}},
        {Combo, cbsFlat, cbstHot, {Frame(kCombo, DFC_SCROLL, combo | DFCS_FLAT)}},
        {Combo, cbsFlat, cbstDisabled, {Frame(kCombo, DFC_SCROLL, combo | DFCS_FLAT | DFCS_INACTIVE)}},
        {Combo, cbsColorSet, cbstNormal, {}},
        // The push button shows all four states.
        {Push, cbsThemed, cbstNormal, {Theme("button", 1, 1, kPush)}},
        {Push, cbsThemed, cbstHot, {Theme("button", 1, 2, kPush)}},
        {Push, cbsThemed, cbstDown, {Theme("button", 1, 3, kPush)}},
        {Push, cbsThemed, cbstDisabled, {Theme("button", 1, 4, kPush)}},
        {Push, cbsClassic, cbstNormal, {Frame(kPush, DFC_BUTTON, push)}},
        {Push, cbsClassic, cbstHot, {Frame(kPush, DFC_BUTTON, push | DFCS_HOT)}},
        {Push, cbsClassic, cbstDown, {Frame(kPush, DFC_BUTTON, push | DFCS_PUSHED)}},
        {Push, cbsClassic, cbstDisabled, {Frame(kPush, DFC_BUTTON, push | DFCS_INACTIVE)}},
        {Push, cbsFlat, cbstNormal, {Frame(kPush, DFC_BUTTON, push | DFCS_FLAT)}},
        {Push, cbsFlat, cbstHot, {Frame(kPush, DFC_BUTTON, push | DFCS_FLAT | DFCS_HOT)}},
        {Push, cbsFlat, cbstDown, {Frame(kPush, DFC_BUTTON, push | DFCS_FLAT | DFCS_PUSHED)}},
        {Push, cbsFlat, cbstDisabled, {Frame(kPush, DFC_BUTTON, push | DFCS_FLAT | DFCS_INACTIVE)}},
        {Push, cbsColorSet, cbstDown, {}},
        // The spin buttons: up and down halves, meeting at the midpoint when themed.
        {Spin, cbsThemed, cbstNormal, {Theme("spin", 1, 1, kSpinUp), Theme("spin", 2, 1, kSpinDownThemed)}},
        {Spin, cbsThemed, cbstHot, {Theme("spin", 1, 1, kSpinUp), Theme("spin", 2, 1, kSpinDownThemed)}},
        {Spin, cbsThemed, cbstDisabled, {Theme("spin", 1, 4, kSpinUp), Theme("spin", 2, 4, kSpinDownThemed)}},
        {Spin,
         cbsClassic,
         cbstNormal,
         {Frame(kSpinUp, DFC_SCROLL, DFCS_SCROLLUP), Frame(kSpinDown, DFC_SCROLL, DFCS_SCROLLDOWN)}},
        {Spin,
         cbsClassic,
         cbstDisabled,
         {Frame(kSpinUp, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE),
          Frame(kSpinDown, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE)}},
        {Spin,
         cbsFlat,
         cbstDown,
         {Frame(kSpinUp, DFC_SCROLL, DFCS_SCROLLUP | DFCS_FLAT),
          Frame(kSpinDown, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT)}},
        {Spin,
         cbsFlat,
         cbstDisabled,
         {Frame(kSpinUp, DFC_SCROLL, DFCS_SCROLLUP | DFCS_FLAT | DFCS_INACTIVE),
          Frame(kSpinDown, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_FLAT | DFCS_INACTIVE)}},
        {Spin, cbsColorSet, cbstHot, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "routine " << c.Routine << ", style " << c.Style << ", state " << c.State);
        // Comparing whole lists checks the number and order of the calls as well as their text.
        EXPECT_EQ(PartsAskedFor(c.Routine, c.Style, c.State), c.Expected);
    }
}

// Covers two separate reasons for having no theme: themes switched off while the library is bound,
// and no library to bind. Both must give the frame controls of the classic style. The disabled
// state is used so that DFCS_INACTIVE shows the state is carried over into the fallback.
TEST(CellButtons, ThemedStyleDrawsTheClassicLookWhenNoThemeOpens) {
    TPlatformFactsScope facts;
    BindThemeLibrary();
    // Listed in the order of TRoutine, because the loops below look entries up as classic[r].
    const QStringList classic[] = {
        {Frame(kCombo, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE)},
        {Frame(kPush, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_INACTIVE)},
        {Frame(kSpinUp, DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE),
         Frame(kSpinDown, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE)},
    };
    // Themed drawing switched off by the user.
    PlatformFacts().ThemesActive = false;
    // The library was bound before the switch was changed and is not bound again here, so the
    // setting has to take effect at drawing time.
    for (TRoutine r : {Combo, Push, Spin})
        EXPECT_EQ(PartsAskedFor(r, cbsThemed, cbstDisabled), classic[r]) << r;

    // No visual-styles library: the binding stays unbound and nothing is asked of it.
    PlatformFacts().ThemesActive = true;
    PlatformFacts().VisualStylesLibraryPresent = false;
    // The binding made at the start of the test has to be dropped before binding again can show
    // that the library is absent.
    UnbindThemeLibrary();
    BindThemeLibrary();
    EXPECT_FALSE(ThemeLibrary().Bound);
    for (TRoutine r : {Combo, Push, Spin})
        EXPECT_EQ(PartsAskedFor(r, cbsThemed, cbstDisabled), classic[r]) << r;

    PlatformFacts().VisualStylesLibraryPresent = true;
    BindThemeLibrary();
    // A failed binding must not stick: once the library is back and bound, the themed part is
    // asked for again.
    EXPECT_EQ(PartsAskedFor(Push, cbsThemed, cbstDisabled), QStringList{Theme("button", 1, 4, kPush)});
}

// ---- the colour set -------------------------------------------------------------------------

struct Surface {
    // A new QImage has undefined pixels, so this fill is what lets the tests read clWhite as "not
    // painted". Image is declared before Canvas because the canvas is constructed on a pointer to
    // it.
    Surface() : Image(64, 24, QImage::Format_RGB32), Canvas(&Image) { Image.fill(Qt::white); }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    QImage Image;
    TCanvas Canvas;
};

// Each state has its own fill, none of them white or black, so a single pixel tells which state's
// colours were used. TColor keeps red in the lowest byte, which makes 0x0000C0 red and 0xC00000
// blue.
TCellButtonColors Colors() {
    TCellButtonColors c;
    c.Normal = {0x0000C0, 0xC00000, 0x008000};  // red fill, blue border, green arrow
    // No test here expects these colours, so a button painted with them fails the fill checks.
    c.Second = {0x00FFFF, 0x00FFFF, 0x00FFFF};
    c.Down = {0x404040, 0x101010, 0x202020};
    c.Hot = {0x00C0C0, 0xC0C000, 0xC000C0};
    c.Disabled = {0xA0A0A0, 0x707070, 0x505050};
    return c;
}

// Only the fill follows the state; separator and arrow are expected in the Normal colours even
// when the button is hot, down or disabled. No theme library is bound, as this style asks for no
// themed part.
TEST(CellButtons, ColourSetComboButtonFillsByStateWithSeparatorAndArrowInTheNormalColours) {
    const TCellButtonColors colors = Colors();
    const std::pair<int, TColor> fills[] = {{cbstNormal, colors.Normal.Fill},
                                            {cbstHot, colors.Hot.Fill},
                                            {cbstDown, colors.Down.Fill},
                                            {cbstDisabled, colors.Disabled.Fill}};
    for (auto [state, fill] : fills) {
        SCOPED_TRACE(state);
        Surface s;
        DrawCellComboButton(s.Canvas, nullptr, {0, 0, 60, 20}, cbsColorSet, state, colors);
        // The button is (44, 1, 58, 19): 3 pixels narrower than the themed one.
        EXPECT_EQ(s.At(43, 5), clWhite);
        // The probes come in pairs on either side of an edge: column 44 is painted and 43 is not,
        // column 57 is and 58 is not.
        EXPECT_EQ(s.At(44, 5), fill);
        EXPECT_EQ(s.At(57, 18), fill);
        EXPECT_EQ(s.At(58, 5), clWhite);
        EXPECT_EQ(s.At(50, 0), clWhite);
        EXPECT_EQ(s.At(50, 19), clWhite);
        EXPECT_EQ(s.At(45, 1), colors.Normal.Border);  // the separator, top to bottom
        EXPECT_EQ(s.At(45, 18), colors.Normal.Border);
        EXPECT_EQ(s.At(52, 10), colors.Normal.Third);  // inside (49,9) (55,9) (52,12)
        // Two rows below the arrow's tip at row 12, so the fill must show again.
        EXPECT_EQ(s.At(52, 14), fill);
    }
}

TEST(CellButtons, ColourSetSpinButtonsAreTwoHalvesWithBlackArrows) {
    const TCellButtonColors colors = Colors();
    Surface s;
    // The cell starts at row 2 so that the up half, moved up by one, begins at row 1 and its top
    // edge stays on the image.
    DrawCellSpinButtons(s.Canvas, nullptr, {0, 2, 60, 22}, cbsColorSet, cbstHot, colors);
    // Up (44, 1, 59, 11), down (44, 12, 59, 21).
    EXPECT_EQ(s.At(44, 1), colors.Hot.Fill);
    EXPECT_EQ(s.At(58, 10), colors.Hot.Fill);
    EXPECT_EQ(s.At(50, 11), clWhite);  // the gap row between the halves
    EXPECT_EQ(s.At(44, 12), colors.Hot.Fill);
    EXPECT_EQ(s.At(58, 20), colors.Hot.Fill);
    EXPECT_EQ(s.At(43, 5), clWhite);
    EXPECT_EQ(s.At(59, 5), clWhite);
    // The arrows stay black although colors.Hot has a third colour of its own.
    EXPECT_EQ(s.At(51, 5), clBlack);   // up arrow: (49,6) (53,6) (51,4)
    EXPECT_EQ(s.At(51, 14), clBlack);  // down arrow: (49,13) (53,13) (51,15)
    EXPECT_EQ(s.At(51, 3), colors.Hot.Fill);
    EXPECT_EQ(s.At(51, 17), colors.Hot.Fill);
}

// Draws the same caption in the down state in all four styles and finds it again by its black
// pixels.
TEST(CellButtons, PushButtonCaptionIsCentredBelowTheTopMarginInEveryStyle) {
    TPlatformFactsScope facts;
    BindThemeLibrary();
    const TCellButtonColors colors = Colors();
    for (int style : {cbsThemed, cbsClassic, cbsFlat, cbsColorSet}) {
        SCOPED_TRACE(style);
        Surface s;
        // Exact black marks the text: the colour set's Down colours are dark greys, none of them
        // equal to clBlack.
        s.Canvas.Font.SetColor(clBlack);
        s.Canvas.Font.SetHeight(-11);
        DrawCellPushButton(s.Canvas, nullptr, {0, 0, 60, 20}, style, cbstDown, colors, QStringLiteral("Go"));
        if (style == cbsColorSet) {
            EXPECT_EQ(s.At(0, 0), colors.Down.Border);
            EXPECT_EQ(s.At(2, 2), colors.Down.Fill);
        }
        // The black glyph pixels (inside the button's edges) lie centred on the cell and start
        // at or below y = 4.
        int left = 64, right = -1, top = 24;
        // Skips three pixels along each edge, where a button's frame may be black too. Row 3 is
        // still searched, so a caption starting above row 4 is noticed.
        for (int y = 3; y < 17; ++y)
            for (int x = 3; x < 57; ++x)
                if (s.At(x, y) == clBlack) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                }
        // With no black pixel found, left is still 64 and right -1; the test stops here before
        // those values are used as positions.
        ASSERT_GE(right, left);
        const int width = s.Canvas.TextWidth(QStringLiteral("Go"));
        const int textLeft = (60 - width) / 2;
        EXPECT_GE(left, textLeft);
        EXPECT_LE(right, textLeft + width);
        EXPECT_GE(top, 4);
        // right is the last black column itself, hence the + 1: glyphs from column 24 to 35 give
        // (24 + 35 + 1) / 2 = 30, the middle of the cell. Two pixels of slack allow for uneven
        // space beside the letters.
        EXPECT_LE(std::abs((left + right + 1) / 2 - 30), 2);
    }
}

}  // namespace
