// The painting around the cells: the paint override's extras, the coloured border over the
// non-client frame, the sizing lines, the design-time quick-configuration box, the in-place date
// picker's change notice and the footer-selection hook. (Following the Office colour scheme once
// per change is in balloon_office_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/draw_gradient.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"

namespace grid {
namespace {

// Paints grids on a form and compares the result with known colours, a reference drawing or an
// earlier snapshot of the surface. One host sets up a small grid with empty space around its
// cells, and a second builds on it to work out where the design-time box and its lines lie. Single
// pixels are read in client coordinates, while a snapshot of the surface includes the 2-pixel
// border, so a client point is found 2 further right and down in it. Tests that use Update after a
// change also check that the change invalidated the right area. The last tests send notifications
// and move the current row without looking at pixels.
constexpr ui::TColor kGrid = 0x00FF00;
// The grid, its border and the form have three different colours (green, red and yellow), so one
// pixel tells which of them painted it.
constexpr ui::TColor kBorder = 0x0000FF;
constexpr ui::TColor kFormColour = 0x00FFFF;

// 3 columns of 50 and 2 rows of 20 in a client area of 300 x 100 (the single border takes 2
// pixels a side), so the area right of x = 150 and below y = 40 holds no cell.
struct TPaintHost {
    TPaintHost() : Host(304, 104) {
        G().SetColCount(3);
        G().SetRowCount(2);
        G().SetDefaultColWidth(50);
        G().SetDefaultRowHeight(20);
        G().SetColor(kGrid);
        Host.Form->SetColor(kFormColour);
        G().HandleNeeded();
    }
    ZOzeVuzuroVize& G() { return *Host.G; }
    // A pixel of the whole window (non-client area included).
    ui::TColor Window(int x, int y) const {
        // SurfacePixel counts from the client corner, so the insets are taken off: with a 2-pixel
        // border, window point (0, 0) becomes (-2, -2).
        const ui::TRect nc = Host.G->NonClientInsets();
        return Host.G->SurfacePixel(x - nc.Left, y - nc.Top);
    }
    TGridOnForm<ZOzeVuzuroVize> Host;
};

// ---- the paint override -------------------------------------------------------------------------------

TEST(GridPaint, TheEmptyClientAreaTakesTheBackgroundAndOnPaintedFiresOncePerPaint) {
    TPaintHost h;
    ZOzeVuzuroVize& g = h.G();
    // The reference canvas further down is 300 pixels wide, so the comparison only makes sense if
    // the client area is too.
    ASSERT_EQ(g.ClientWidth(), 300);
    int painted = 0;
    g.OnPainted = [&](ui::TControl* sender) {
        EXPECT_EQ(sender, &g);
        ++painted;
    };
    g.Repaint();
    EXPECT_EQ(painted, 1);
    // No picture and no second colour: the area keeps the grid's colour.
    EXPECT_EQ(g.SurfacePixel(200, 50), kGrid);

    // The gradient needs all three: the display mode and both colours. The last part of the test
    // goes back to another mode and keeps the colours.
    g.BackGround().SetDisplay(bdGradientHorz);
    g.BackGround().SetColor(0x0000FF);
    g.BackGround().SetColorTo(0xFF0000);
    g.Repaint();
    EXPECT_EQ(painted, 2);
    ui::TRecordingCanvas whole(300, 100);
    // The reference runs over the full client rectangle and not just the empty part, so the grid
    // must start its gradient at x = 0, below the cells, and not at x = 150.
    DrawGradient(whole, 0x0000FF, 0xFF0000, 128, {0, 0, 300, 100}, true);
    // The points lie right of the cells, in the far corner, below the cells and one pixel past the
    // last cell in both directions.
    for (const ui::TPoint p :
         {ui::TPoint{200, 10}, ui::TPoint{299, 99}, ui::TPoint{10, 60}, ui::TPoint{151, 41}})
        EXPECT_EQ(g.SurfacePixel(p.X, p.Y), ui::FromQRgb(whole.Image().pixel(p.X, p.Y))) << p.X << "," << p.Y;
    // The cells keep their own background.
    EXPECT_NE(g.SurfacePixel(75, 30), ui::FromQRgb(whole.Image().pixel(75, 30)));

    // A second colour alone paints nothing outside a gradient display.
    g.BackGround().SetDisplay(bdTile);
    g.Repaint();
    EXPECT_EQ(painted, 3);
    EXPECT_EQ(g.SurfacePixel(200, 50), kGrid);
}

// A background gradient over the cells leaves a cell with a colour of its own alone, except the
// check boxes, radio groups and buttons, which take it whatever their colour.
TEST(GridPaint, TheCellGradientSkipsOwnColoursButNotOnBoxesRadiosAndButtons) {
    // A green that differs from the grid's own green and that a blend of red and blue cannot
    // produce, so the three possible results stay distinct.
    constexpr ui::TColor kOwn = 0x00C000;
    struct TCase {
        const char* Name;
        bool OwnColour;
        // Puts the content into cell (2, 1), the cell whose pixel is read; the two text cases add
        // nothing.
        std::function<void(ZOzeVuzuroVize&)> Add;
        bool Gradient;
    };
    // The radio case hands the grid a pointer to this list, so it is declared outside the loop and
    // outlives every grid built there.
    QStringList items{QStringLiteral("a")};
    const TCase cases[] = {
        {"text without a colour", false, [](ZOzeVuzuroVize&) {}, true},
        {"text", true, [](ZOzeVuzuroVize&) {}, false},
        {"image", true, [](ZOzeVuzuroVize& g) { g.AddImageIdx(2, 1, 0, haLeft, vaTop); }, false},
        {"check box", true, [](ZOzeVuzuroVize& g) { g.AddCheckBox(2, 1, false, false); }, true},
        {"data check box", true, [](ZOzeVuzuroVize& g) { g.AddCheckBox(2, 1, false, true); }, true},
        {"radio", true, [&](ZOzeVuzuroVize& g) { g.AddRadio(2, 1, 0, -1, &items); }, true},
        {"button", true, [](ZOzeVuzuroVize& g) { g.AddButton(2, 1, 14, 14, QString(), haLeft, vaTop); },
         true},
        {"radio button", true, [](ZOzeVuzuroVize& g) { g.AddRadioButton(2, 1); }, true},
    };
    // Holds the gradient colour at the measured point. The first case fills it, so the case
    // without a colour of its own must stay first in the table; the later ones compare against it.
    ui::TColor gradient = ui::clNone;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaintHost h;
        ZOzeVuzuroVize& g = h.G();
        // Extends the background to the normal cells. With the first row and column fixed, (2, 1)
        // is one of them.
        g.BackGround().SetCells(bcNormal);
        g.BackGround().SetDisplay(bdGradientHorz);
        g.BackGround().SetColor(0x0000FF);
        g.BackGround().SetColorTo(0xFF0000);
        c.Add(g);
        if (c.OwnColour) g.SetColors(2, 1, kOwn);
        g.Repaint();
        // The right end of cell (2, 1), clear of the box, the radio and the button.
        const ui::TColor p = g.SurfacePixel(145, 30);
        if (gradient == ui::clNone) {
            gradient = p;
            // Guards the reference itself: the middle byte is green, so a cell still filled with
            // the grid's colour, 0x00FF00, would fail here and not become the standard for all
            // later cases.
            ASSERT_EQ((p >> 8) & 0xFF, 0u) << "red to blue holds no green";
            ASSERT_NE(p, kGrid);
        }
        EXPECT_EQ(p, c.Gradient ? gradient : kOwn);
    }
}

TEST(GridPaint, WhileEditingTheCurrentCellIsFramedInTheGridLineColour) {
    TPaintHost h;
    ZOzeVuzuroVize& g = h.G();
    // With no fixed rows or columns, cell (1, 1) has normal cells on all its sides.
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetOptions(g.Options() | ui::goEditing);
    g.SetGridLineColor(0xFF00FF);
    g.FocusCell(1, 1);
    g.SetEditorMode(true);
    ASSERT_TRUE(g.EditorMode());
    g.Repaint();
    const ui::TRect r = g.CellRect(1, 1);
    EXPECT_EQ(g.SurfacePixel(r.Left, r.Top), ui::TColor{0xFF00FF});
    // Right and Bottom are exclusive, so the last pixel of the cell is one less in each direction.
    // Checking two opposite corners shows that the frame goes all the way round.
    EXPECT_EQ(g.SurfacePixel(r.Right - 1, r.Bottom - 1), ui::TColor{0xFF00FF});
    // Without grid lines the frame takes the grid's colour.
    g.SetOptions(g.Options() & ~(ui::goHorzLine | ui::goVertLine));
    // Editor mode is set again after the options change, so the frame is read while editing
    // whatever that change did to the editor.
    g.SetEditorMode(true);
    g.Repaint();
    // The rectangle from before is still valid, since neither the column widths nor the row
    // heights changed.
    EXPECT_EQ(g.SurfacePixel(r.Left, r.Top), kGrid);
}

// ---- the coloured border ----------------------------------------------------------------------------------

TEST(GridPaint, TheColouredBorderFollowsTheLookFlatAndBorderColor) {
    // Painted tells whether the border colour may appear at all; FitCells then decides where it
    // appears, one pixel in or on the outermost pixels.
    struct TCase {
        const char* Name;
        TGridLook Look;
        bool Flat, FitCells;
        ui::TColor Color;
        bool Painted;
    };
    const TCase cases[] = {
        {"XP", glXP, false, true, kBorder, true},
        {"Soft", glSoft, false, true, kBorder, true},
        {"Office 2007", glOffice2007, false, true, kBorder, true},
        {"Standard never", glStandard, false, true, kBorder, false},
        {"Classic never", glClassic, false, true, kBorder, false},
        {"flat XP", glXP, true, true, kBorder, false},
        {"flat custom", glCustom, true, true, kBorder, true},
        {"no colour", glXP, false, true, ui::clNone, false},
        {"cells not fitted", glXP, false, false, kBorder, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaintHost h;
        ZOzeVuzuroVize& g = h.G();
        g.SetLook(c.Look);
        g.SetFlat(c.Flat);
        g.FitCellsInGrid = c.FitCells;
        g.SetBorderColor(c.Color);
        // The frame lies outside the client area, so it is invalidated by its own call; Update
        // then paints it before the pixels are read.
        g.InvalidateFrame();
        g.Update();
        if (!c.Painted) {
            // Both places are checked, since the line would sit at (1, 1) with fitted cells and at
            // (0, 0) without.
            EXPECT_NE(h.Window(1, 1), kBorder);
            EXPECT_NE(h.Window(0, 0), kBorder);
        } else if (c.FitCells) {
            // The outline one pixel in, the outermost pixels in the parent's colour.
            EXPECT_EQ(h.Window(1, 1), kBorder);
            // The window is 304 x 104, so this is point (302, 102), the corner opposite (1, 1).
            EXPECT_EQ(h.Window(g.Width() - 2, g.Height() - 2), kBorder);
            EXPECT_EQ(h.Window(0, 0), kFormColour);
            EXPECT_EQ(h.Window(g.Width() - 1, 40), kFormColour);
        } else {
            EXPECT_EQ(h.Window(0, 0), kBorder);
            EXPECT_EQ(h.Window(g.Width() - 1, g.Height() - 1), kBorder);
            // The line is one pixel thick: the next pixel in no longer has its colour.
            EXPECT_NE(h.Window(1, 1), kBorder);
        }
    }
}

TEST(GridPaint, NoBorderUnderOldCommonControlsWithoutFittedCellsOrWhileUpdating) {
    {
        // The inner block ends the scope object before the second host is built, so the old
        // version applies to the first part alone.
        ui::TPlatformFactsScope facts;
        ui::PlatformFacts().CommonControlsMajor = 5;
        ui::PlatformFacts().CommonControlsMinor = 82;
        TPaintHost h;
        // The same look, colour and unfitted cells paint a border in the table above; here the
        // version 5.82 is the only difference.
        h.G().FitCellsInGrid = false;
        h.G().SetBorderColor(kBorder);
        h.G().InvalidateFrame();
        h.G().Update();
        EXPECT_NE(h.Window(0, 0), kBorder);
        // Fitted cells draw the outline whatever the version.
        h.G().FitCellsInGrid = true;
        h.G().InvalidateFrame();
        h.G().Update();
        EXPECT_EQ(h.Window(1, 1), kBorder);
    }
    TPaintHost h;
    h.G().SetBorderColor(kBorder);
    h.G().BeginUpdate();
    // The paint message is sent directly, so it reaches the grid even during an update, and it is
    // the grid that has to leave the border out. The same message after EndUpdate paints it.
    h.G().Perform(ui::WM_NCPAINT, 1);
    EXPECT_NE(h.Window(1, 1), kBorder);
    h.G().EndUpdate();
    h.G().Perform(ui::WM_NCPAINT, 1);
    EXPECT_EQ(h.Window(1, 1), kBorder);
}

// ---- sizing lines
// ------------------------------------------------------------------------------------------

TEST(GridPaint, SizingLinesShowDottedAcrossTheGridAndGoAwayWhenDrawnAgain) {
    TPaintHost h;
    ZOzeVuzuroVize& g = h.G();
    // The snapshot must hold a finished painting, as both the inversion and the restoring are
    // measured against it.
    g.Repaint();
    const QImage before = g.Surface();
    struct TCase {
        const char* Name;
        bool Column;
        int At;
    };
    for (const TCase& c : {TCase{"column", true, 60}, TCase{"row", false, 30}}) {
        SCOPED_TRACE(c.Name);
        // Showing and removing the line are the same call: inverting a pixel twice gives back its
        // old value, so no background has to be saved.
        auto draw = [&] { c.Column ? g.DrawColSizingLine(c.At) : g.DrawRowSizingLine(c.At); };
        draw();
        const int length = c.Column ? g.ClientHeight() : g.ClientWidth();
        int changed = 0, kept = 0;
        for (int i = 0; i < length; ++i) {
            const int x = c.Column ? c.At : i, y = c.Column ? i : c.At;
            const ui::TColor now = g.SurfacePixel(x, y);
            // The snapshot includes the border, so client point (60, 0) is read at (62, 2).
            const ui::TColor was = ui::FromQRgb(before.pixel(x + 2, y + 2));
            if (now == was) {
                ++kept;
            } else {
                ++changed;
                // Over the grid's colour 0x00FF00, a dot of the line shows as 0xFF00FF.
                EXPECT_EQ(now, was ^ 0xFFFFFF) << i;  // inverted
            }
        }
        // Dotted over the whole client extent, beyond the last cell too: about half inverted.
        EXPECT_GT(changed, length / 3);
        // The limits are loose, so the exact dot pattern may vary: of the 300 pixels of a row
        // line, more than 100 must change and more than 100 must stay.
        EXPECT_GT(kept, length / 3);
        EXPECT_NE(g.SurfacePixel(c.Column ? c.At : 290, c.Column ? 90 : c.At),
                  ui::FromQRgb(before.pixel(c.Column ? c.At + 2 : 292, c.Column ? 92 : c.At + 2)));
        // The second drawing also clears the surface for the next case, which compares with the
        // same snapshot.
        draw();
        EXPECT_EQ(g.Surface(), before);
    }
    // The canvas's pen is as it was.
    EXPECT_EQ(g.Canvas().Pen.Mode(), ui::pmCopy);
    EXPECT_EQ(g.Canvas().Pen.Style(), ui::psSolid);
}

// ---- the design-time quick-configuration box ------------------------------------------------------------

struct TDesignHost : TPaintHost {
    TDesignHost() {
        G().SetDesigning(true);
        ui::TMeasuringCanvas canvas;
        canvas.Font.SetName(QStringLiteral("Tahoma"));
        canvas.Font.SetSize(8);
        // The box is laid out from the text height, so the test measures the same font and does
        // not fix pixel values that would change with the installed fonts.
        TH = canvas.TextHeight(QStringLiteral("gh"));
        canvas.Font.SetStyle(ui::fsUnderline);
        AllowEditWidth = canvas.TextWidth(QStringLiteral("Allow edit"));
        // The caption contains the name of the current look, so this width is right only while the
        // grid has its default look, Windows XP.
        LookWidth = canvas.TextWidth(QStringLiteral("Set look: Windows XP"));
        W = G().ClientWidth();
        H = G().ClientHeight();
        // The box has four lines of TH + 2 pixels and 10 more, which makes 4 * TH + 18. With a
        // text height of 13 that is 70, so in a client area 100 high the box starts at 30.
        Top = H - (4 * TH + 18);
    }
    int Line(int n) const { return Top + n * (TH + 2) + 4 + (TH + 2) / 2; }  // the middle of line n
    int TH = 0, AllowEditWidth = 0, LookWidth = 0, W = 0, H = 0, Top = 0;
};

TEST(DesignHelper, TheHitTestFindsEachChoiceInTheBoxCorner) {
    TDesignHost h;
    // With no usable text height the lines would fall together and the points below would mean
    // nothing.
    ASSERT_GT(h.TH, 5);
    struct TCase {
        const char* Name;
        int X, Y, Choice;
    };
    // Choices are 1 for editing, 2 for column numbers, 3 for the look and 4 for closing; -1 means
    // no choice. Several rows come in pairs just inside and just outside an area. The right edge
    // of a text is exclusive: the pixel at its full width already misses.
    const TCase cases[] = {
        {"close", h.W - 8, h.Top + 8, 4},
        {"left of close", h.W - 16, h.Top + 8, -1},
        {"below close", h.W - 8, h.Top + 16, -1},
        {"allow edit", h.W - 140, h.Line(1), 1},
        {"allow edit's left edge", h.W - 150, h.Line(1), -1},
        {"allow edit's text end", h.W - 132 + h.AllowEditWidth - 1, h.Line(1), 1},
        {"past allow edit", h.W - 132 + h.AllowEditWidth, h.Line(1), -1},
        {"column numbers", h.W - 140, h.Line(2), 2},
        {"look", h.W - 140, h.Line(3), 3},
        {"past the look text", h.W - 150 + h.LookWidth, h.Line(3), -1},
        {"the title", h.W - 140, h.Top + 6, -1},
        {"the cells", 10, 10, -1},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(h.G().DesignHelperHitTest(c.X, c.Y), c.Choice) << c.Name;
        // The designer leaves a press on a choice to the grid, and only at design time.
        EXPECT_EQ(h.G().Perform(ui::CM_DESIGNHITTEST, 0, ui::MakeLParam(c.X, c.Y)), c.Choice > 0 ? 1 : 0)
            << c.Name;
    }
    // The point of the close choice answered 1 in the loop, so a 0 here comes from leaving design
    // time alone. The next part returns to design time and hides the box, to test that condition
    // separately.
    h.G().SetDesigning(false);
    EXPECT_EQ(h.G().Perform(ui::CM_DESIGNHITTEST, 0, ui::MakeLParam(h.W - 8, h.Top + 8)), 0);
    h.G().SetDesigning(true);
    h.G().SetShowDesignHelper(false);
    EXPECT_EQ(h.G().Perform(ui::CM_DESIGNHITTEST, 0, ui::MakeLParam(h.W - 8, h.Top + 8)), 0);
}

TEST(DesignHelper, TheBoxShowsOnlyAtDesignTimeAndItsTextUnderTheCursorIsUnderlined) {
    TDesignHost h;
    ZOzeVuzuroVize& g = h.G();
    g.Repaint();
    // The box reaches the bottom of the client area and begins 150 pixels from its right side.
    EXPECT_EQ(g.SurfacePixel(h.W - 150, h.H - 1), ui::TColor{0x808080});  // the outline
    EXPECT_EQ(g.SurfacePixel(h.W - 100, h.Top + 1), ui::ColorToRGB(ui::clInfoBk));
    const QImage plain = g.Surface();
    // Hovering "Allow edit" underlines it: the line's pixels change, nothing above the box does.
    g.Perform(ui::CM_DESIGNHITTEST, 0, ui::MakeLParam(h.W - 140, h.Line(1)));
    // Update paints only what is already invalid, so the hit test itself must have asked for the
    // repaint.
    g.Update();
    EXPECT_NE(g.Surface(), plain);
    // The copy is 304 wide to take in both borders. It counts in surface rows, so it ends 2 pixels
    // above the top of the box in client terms.
    EXPECT_EQ(g.Surface().copy(0, 0, 304, h.Top), plain.copy(0, 0, 304, h.Top));

    g.SetDesigning(false);
    g.Repaint();
    EXPECT_EQ(g.SurfacePixel(h.W - 100, h.Top + 1), kGrid);
}

// The pixels of row 0's cell that differ between two paintings: how many lie in the cell's
// bottom right corner (the number's place) and how many elsewhere, and whether the darkest of
// them is a grey.
struct TNumberPixels {
    int InCorner = 0, Elsewhere = 0;
    bool Grey = false;
};
// Compares one cell of row 0 with a picture taken without the numbers and sorts each changed pixel
// by place. Only differences count, so grid lines and background drop out.
TNumberPixels NumberPixels(ZOzeVuzuroVize& g, const QImage& without, int col) {
    TNumberPixels n;
    const ui::TRect r = g.CellRect(col, 0);
    // One step above the largest possible sum of 765, so the first changed pixel is always taken.
    int darkest = 256 * 3;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QRgb now = g.Surface().pixel(x + 2, y + 2);
            if (now == without.pixel(x + 2, y + 2)) continue;
            const bool corner = x >= r.Right - 14 && y >= r.Bottom - 14;
            // The condition picks the counter itself, and the increment then applies to that one.
            ++(corner ? n.InCorner : n.Elsewhere);
            const int sum = qRed(now) + qGreen(now) + qBlue(now);
            if (sum < darkest) {
                darkest = sum;
                // Only the darkest pixel is judged: smoothed edges mix the text with the coloured
                // background and need not be grey, while the core of a digit is closest to the
                // text's own colour.
                n.Grey = qRed(now) == qGreen(now) && qGreen(now) == qBlue(now);
            }
        }
    return n;
}

TEST(DesignHelper, ColumnNumbersShowTheRealColumnsInRowZeroAfterTheClick) {
    TDesignHost h;
    ZOzeVuzuroVize& g = h.G();
    // Four columns of 40 take up 160 pixels, and one column's width is later used as the distance
    // between two pictures of a number.
    g.SetColCount(4);
    g.SetDefaultColWidth(40);
    g.Repaint();
    const QImage without = g.Surface();

    g.DesignHelperClick(h.W - 140, h.Line(2));
    EXPECT_TRUE(g.ShowColumnNumbers);
    // No Repaint here: the click must have invalidated the grid.
    g.Update();
    for (int col = 0; col < 4; ++col) {
        const TNumberPixels n = NumberPixels(g, without, col);
        EXPECT_GT(n.InCorner, 3) << col;
        // A number that strayed from its corner, or a change to the rest of the cell, would be
        // counted here.
        EXPECT_EQ(n.Elsewhere, 0) << col;
        EXPECT_TRUE(n.Grey) << col;
    }
    // Only in row 0.
    for (int y = g.CellRect(0, 1).Top; y < h.Top; ++y)
        for (int x = 0; x < 160; ++x) ASSERT_EQ(g.Surface().pixel(x + 2, y + 2), without.pixel(x + 2, y + 2));

    // The numbers are the real columns: with real column 1 hidden, displayed column 1 shows "2",
    // the picture displayed column 2 showed before.
    const QImage all = g.Surface();
    // The columns now display the real columns 0, 2 and 3, so displayed column 1 must carry the
    // number 2.
    g.HideColumn(1);
    g.Repaint();
    const ui::TRect r = g.CellRect(1, 0);  // the surface holds the 2-pixel border too
    // Starting at Right - 10 in the surface means Right - 12 in the client area, so the 12 pixels
    // are exactly the last 12 of the cell.
    const QImage shown = g.Surface().copy(r.Right - 10, r.Bottom - 10, 12, 12);
    // Adding 40 moves one column to the right in the older picture: displayed column 1 ends at 80
    // and column 2 at 120.
    EXPECT_EQ(shown, all.copy(r.Right + 40 - 10, r.Bottom - 10, 12, 12));
    // Two corners without any number would also match each other, so the picture must differ from
    // the unnumbered one as well.
    EXPECT_NE(shown, without.copy(r.Right - 10, r.Bottom - 10, 12, 12));

    g.DesignHelperClick(h.W - 140, h.Line(2));
    EXPECT_FALSE(g.ShowColumnNumbers);
    g.Update();
    g.UnHideColumn(1);
    g.Repaint();
    // With the numbers off and the column back, the whole surface must equal the first picture, so
    // neither step leaves a trace.
    EXPECT_EQ(g.Surface(), without);
}

TEST(DesignHelper, ClicksToggleEditingChooseALookAndCloseTheBox) {
    TDesignHost h;
    ZOzeVuzuroVize& g = h.G();
    const int formWidth = h.Host.Form->Width();
    // The starting state is read and not assumed, so the test checks the toggle in both directions
    // whatever the default is.
    const bool editing = g.Options() & ui::goEditing;
    g.DesignHelperClick(h.W - 140, h.Line(1));
    EXPECT_EQ(bool(g.Options() & ui::goEditing), !editing);
    EXPECT_EQ(h.Host.Form->Width(), formWidth);
    g.DesignHelperClick(h.W - 140, h.Line(1));
    EXPECT_EQ(bool(g.Options() & ui::goEditing), editing);

    // The checked menu item is expected to be Windows XP, which holds only if the grid starts with
    // this look.
    ASSERT_EQ(g.Look(), glXP);
    std::vector<QString> captions;
    std::vector<std::intptr_t> tags;
    QString checked;
    // The chooser stands in for the user: it gets the filled menu and returns the item to pick. It
    // writes to local variables by reference, so the previous chooser is put back right after the
    // click.
    ui::TMenuChooser previous = ui::SetMenuChooser([&](ui::TPopupMenu& menu, ui::TPoint) -> ui::TMenuItem* {
        ui::TMenuItem* pick = nullptr;
        for (int i = 0; i < menu.Items().Count(); ++i) {
            ui::TMenuItem* item = menu.Items().Items(i);
            captions.push_back(item->Caption);
            tags.push_back(item->Tag);
            if (item->Checked) checked = item->Caption;
            if (item->Caption == QStringLiteral("Windows 7")) pick = item;
        }
        return pick;
    });
    g.DesignHelperClick(h.W - 140, h.Line(3));
    ui::SetMenuChooser(previous);
    const std::vector<QString> expected = {"Standard",   "Soft",          "Classic",
                                           "VUD",        "ListView",      "Office 2007",
                                           "Windows XP", "Windows Vista", "Windows 7"};
    EXPECT_EQ(captions, expected);
    // Each tag is the value of its look plus one, so the look follows from the tag and not from
    // the item's position in the menu.
    EXPECT_EQ(tags, (std::vector<std::intptr_t>{glStandard + 1, glSoft + 1, glClassic + 1, glVUD + 1,
                                                glListView + 1, glOffice2007 + 1, glXP + 1, glVista + 1,
                                                glWin7 + 1}));
    EXPECT_EQ(checked, QStringLiteral("Windows XP"));
    EXPECT_EQ(g.Look(), glWin7);

    // Cancelling the menu keeps the look.
    previous = ui::SetMenuChooser([](ui::TPopupMenu&, ui::TPoint) -> ui::TMenuItem* { return nullptr; });
    // A null item means that nothing was picked, so the look chosen before has to survive.
    g.DesignHelperClick(h.W - 140, h.Line(3));
    ui::SetMenuChooser(previous);
    EXPECT_EQ(g.Look(), glWin7);

    g.DesignHelperClick(h.W - 8, h.Top + 8);
    EXPECT_FALSE(g.ShowDesignHelper());
}

// ---- the date picker's notice and the footer hook
// -----------------------------------------------------------

TEST(GridPaint, AnInPlaceDatePickersChangeFiresOnDateTimeChangeWithTheCurrentCell) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(5);
    // The notification carries no cell, so the column and row that the handler receives must come
    // from the focused cell.
    g.FocusCell(2, 3);
    std::vector<double> dates;
    g.OnDateTimeChange = [&](ui::TComponent* sender, int col, int row, double date) {
        EXPECT_EQ(sender, &g);
        EXPECT_EQ(col, 2);
        EXPECT_EQ(row, 3);
        dates.push_back(date);
    };
    ui::NMDATETIMECHANGE change;
    change.hdr.code = ui::DTN_DATETIMECHANGE;
    // The fraction shows that the time of day arrives along with the day.
    change.st = 46000.5;
    g.Perform(ui::WM_NOTIFY, 0, reinterpret_cast<ui::LPARAM>(&change));
    // The date field still holds 46000.5, yet the handler must get 0: this flag says that the
    // picker has no date.
    change.dwFlags = ui::GDT_NONE;
    g.Perform(ui::WM_NOTIFY, 0, reinterpret_cast<ui::LPARAM>(&change));
    // Another notification code from the same picker must not fire the event, so the list stays at
    // two entries.
    change.hdr.code = ui::DTN_DROPDOWN;
    g.Perform(ui::WM_NOTIFY, 0, reinterpret_cast<ui::LPARAM>(&change));
    EXPECT_EQ(dates, (std::vector<double>{46000.5, 0}));
}

// Makes the answer of the hook switchable, so the same steps can run with the footer allowed and
// refused.
class TFooterSelectingGrid : public ZOzeVuzuroVize {
public:
    using ZOzeVuzuroVize::ZOzeVuzuroVize;
    bool Allow = false;
    bool CanSelectFooter() override { return Allow; }
};

TEST(GridPaint, TheFooterRowBecomesCurrentOnlyWhenCanSelectFooterAllowsIt) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        TGridOnForm<TFooterSelectingGrid> f(400, 200);
        TFooterSelectingGrid& g = *f.G;
        g.Allow = allow;
        g.SetColCount(3);
        g.SetRowCount(20);
        g.SetFixedRows(1);
        // The footer row stays a fixed row: only row selection lets a fixed row be current.
        g.SetOptions(g.Options() | ui::goRowSelect);
        g.FloatingFooter().SetVisible(true);
        g.HandleNeeded();
        // The footer must be the grid's own last row; otherwise row 19 would be ordinary data and
        // selecting it would prove nothing.
        ASSERT_EQ(g.FloatingFooter().FooterStyle(), fsFixedLastRow);
        g.SetRow(g.RowCount() - 1);
        // Row 19 is the last of 20. When it is refused, the current row is 1, the first one below
        // the single fixed row.
        EXPECT_EQ(g.Row(), allow ? 19 : 1);
    }
}

}  // namespace
}  // namespace grid
