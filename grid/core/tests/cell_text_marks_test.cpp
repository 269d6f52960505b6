// What the cell text painter draws beyond the text: the error marker, the link under the mouse, the
// form control held down, pictures of the grid's container, the room of the filter glyph and the
// filter-type image of the filter-edit row, the colours of rows outside a disjunct selection; the
// modified-row marker of the drawing pipeline; and the grid's own images on its filter menu and
// search bar.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "grid/core/html_hint.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "grid/support/picture_container.h"
#include "platform/ui/image_list.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/testing/image_bytes.h"
#include "platform/ui/theme.h"

namespace grid {
namespace {

// A grid of known geometry: five columns of 110 and six rows of 30 take 550 by 180 pixels plus
// lines, which fits the 600 by 240 surface the cells are painted on. Row 0 and column 0 are fixed,
// so tests on (2,0) or (3,0) look at header cells.
class TMarkGrid : public ZOzeVuzuroVize {
public:
    explicit TMarkGrid(ui::TComponent* owner) : ZOzeVuzuroVize(owner) {
        SetColCount(5);
        SetRowCount(6);
        SetFixedRows(1);
        SetFixedCols(1);
        SetLook(glStandard);
        SetColor(ui::clWhite);
        SetFixedColor(0xC0C0C0);
        SetDefaultColWidth(110);
        SetDefaultRowHeight(30);
    }
};

// The result of painting one cell, as pixels for checking colours and as the canvas log for
// checking the rectangles and states that were passed to the drawing calls.
struct TPainted {
    QImage Image;
    QStringList Log;
};

// Accepts shades of red, as smoothed edges give, but not the white background or the yellow
// selection colour, whose green is 255.
bool Reddish(QRgb c) {
    return qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
}
// Black and near-black only: the grey 0x808080 and the fixed cells' 0xC0C0C0 both fail, so neither
// a hint text nor a header background counts as dark.
bool Dark(QRgb c) {
    return qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

// Gives each test its own grid on a form, with helpers that paint a single cell off screen and
// search the result. Mouse positions and image positions use the same coordinates, so a place
// computed from Cell() serves for both. State set by a mouse move stays in the grid and shows in
// the next Paint.
struct MarksFixture : ::testing::Test {
    MarksFixture() : Host(600, 240) {}
    TMarkGrid& G() { return *Host.G; }
    // One pixel is taken off each side. The same rectangle goes to the painter and to the
    // searches, so expected positions are counted from it and not from CellRect.
    ui::TRect Cell(int col, int row) { return G().CellRect(col, row).Inflate(-1, -1); }
    // One cell through the drawing pipeline on a white surface.
    TPainted Paint(int col, int row, ui::TGridDrawState state = 0) {
        ui::TRecordingCanvas canvas(600, 240);
        canvas.Brush.SetColor(ui::clWhite);
        canvas.FillRect({0, 0, 600, 240});
        TPainted p;
        // The log is attached after the white fill, so it holds only what the grid draws. It
        // points into the local result and is detached again before that is returned.
        canvas.SetLog(&p.Log);
        G().DrawGridCell(canvas, col, row, Cell(col, row), state);
        canvas.SetLog(nullptr);
        p.Image = canvas.Image().copy();
        return p;
    }
    // Counts the matching pixels in a half-open rectangle, clipped to the image, so a rectangle
    // reaching over the edge does no harm.
    static int Count(const QImage& image, const ui::TRect& r, const std::function<bool(QRgb)>& test) {
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static ui::TRect Bounds(const QImage& image, const ui::TRect& r, const std::function<bool(QRgb)>& test) {
        // The box starts inside out, so the first match replaces all four sides. Right and bottom
        // lie one past the last match: a single hit at (5,7) gives {5,7,6,8}. With no hit, left
        // stays at or beyond right and an empty rectangle is returned. Unlike Count this does not
        // clip, so the area must lie inside the image.
        ui::TRect b{r.Right, r.Bottom, r.Left, r.Top};
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (test(image.pixel(x, y)))
                    b = {std::min(b.Left, x), std::min(b.Top, y), std::max(b.Right, x + 1),
                         std::max(b.Bottom, y + 1)};
        return b.Left < b.Right ? b : ui::TRect{};
    }
    // The rectangles of the DrawText calls that drew `text`.
    static std::vector<ui::TRect> TextRects(const QStringList& log, const QString& text) {
        std::vector<ui::TRect> rects;
        for (const QString& l : log) {
            // A line counts when it ends with a space and the text, so a longer text whose last
            // word is the same would match too. The second field of the line holds left, top,
            // right and bottom, separated by commas. These are the rectangles given to DrawText,
            // not the extent of the ink.
            if (!l.startsWith(QStringLiteral("DrawText")) || !l.endsWith(u' ' + text)) continue;
            const QStringList n = l.section(u' ', 1, 1).split(u',');
            rects.push_back({n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()});
        }
        return rects;
    }
    // Measures in the grid's normal font. Header cells are drawn in the fixed font, so tests on
    // row 0 that need a width measure with FixedFont instead.
    int TextWidth(const QString& text) {
        ui::TMeasuringCanvas m;
        m.Font.Assign(G().Font());
        return m.TextWidth(text);
    }
    TGridOnForm<TMarkGrid> Host;
};

TEST_F(MarksFixture, AnErrorMarkerZigzagsUnderTheMarkedCharactersOnly) {
    G().SetCellEx(2, 2, QStringLiteral("abcdefgh"));
    const ui::TRect cell = Cell(2, 2);
    // Without a marker the cell shows no red, so any red found later belongs to the marker.
    EXPECT_EQ(Count(Paint(2, 2).Image, cell, Reddish), 0);

    G().AddMarker(2, 2, 2, 3);  // "cde"
    const QImage marked = Paint(2, 2).Image;
    const ui::TRect zigzag = Bounds(marked, cell, Reddish);
    ASSERT_FALSE(zigzag.IsEmpty());
    const int textLeft = cell.Left + G().XYOffset.X;
    EXPECT_NEAR(zigzag.Left, textLeft + TextWidth(QStringLiteral("ab")), 2);
    // The right end must lie past "abcd" and at most 4 pixels beyond "abcde", which rules out a
    // marker that is one character short or runs on to the end of the text.
    EXPECT_LE(zigzag.Right, textLeft + TextWidth(QStringLiteral("abcde")) + 4);
    EXPECT_GT(zigzag.Right, textLeft + TextWidth(QStringLiteral("abcd")));
    // Under the text, not through it.
    ui::TMeasuringCanvas m;
    m.Font.Assign(G().Font());
    EXPECT_GE(zigzag.Top, cell.Top + G().XYOffset.Y + m.TextHeight(QStringLiteral("hg")) - 1);

    G().RemoveMarker(2, 2);
    EXPECT_EQ(Count(Paint(2, 2).Image, cell, Reddish), 0);
}

TEST_F(MarksFixture, AnErrorMarkerStandsUnderItsCharactersWhereverTheCellPutsThem) {
    G().Multilinecells = true;
    // Two lines and the marker below the second need more height than the default row of 30.
    G().SetRowHeights(2, 80);
    const int textLeft = Cell(2, 2).Left + G().XYOffset.X, textTop = Cell(2, 2).Top + G().XYOffset.Y;
    ui::TMeasuringCanvas m;
    m.Font.Assign(G().Font());
    const int lineHeight = m.TextHeight(QStringLiteral("hg"));

    // The second of two lines: "klm" is the third to fifth character of "ijklmnop".
    G().SetCellEx(2, 2, QStringLiteral("abcdefgh\r\nijklmnop"));
    // Positions count from 0 and the line break takes two: "a" to "h" are 0 to 7, the break is 8
    // and 9, "i" is 10, so 12 is "k".
    G().AddMarker(2, 2, 12, 3);
    const ui::TRect second = Bounds(Paint(2, 2).Image, Cell(2, 2), Reddish);
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_NEAR(second.Left, textLeft + m.TextWidth(QStringLiteral("ij")), 2);
    EXPECT_LE(second.Right, textLeft + m.TextWidth(QStringLiteral("ijklm")) + 4);
    // The marker stands below its own line, hence two line heights down for text on the second
    // line.
    EXPECT_NEAR(second.Top, textTop + 2 * lineHeight, 2);

    // A range over the line break marks the end of the first line and the start of the second.
    G().AddMarker(2, 2, 6, 6);
    // Characters 6 to 11 are "gh", the two characters of the break, and "ij", so the marker has to
    // be drawn in two pieces.
    const QImage both = Paint(2, 2).Image;
    // The strip ends 6 pixels below the first line, above the piece under the second line, so only
    // the first piece is measured.
    const ui::TRect firstLine =
        Bounds(both, {Cell(2, 2).Left, textTop, Cell(2, 2).Right, textTop + lineHeight + 6}, Reddish);
    EXPECT_NEAR(firstLine.Left, textLeft + m.TextWidth(QStringLiteral("abcdef")), 2);
    // Over the whole cell the leftmost red now comes from the second piece, which starts at "i",
    // at the left edge of the text.
    EXPECT_NEAR(Bounds(both, Cell(2, 2), Reddish).Left, textLeft, 2);

    // A cell's own font: measured and placed in it.
    G().SetCellEx(3, 2, QStringLiteral("abcdefgh"));
    G().SetFontSizes(3, 2, 20);
    G().AddMarker(3, 2, 2, 3);
    ui::TMeasuringCanvas big;
    // Both the width of "ab" and the line height must come from size 20; measured in the grid's
    // own size, the marker would stand too far left and too high.
    big.Font.Assign(G().Font());
    big.Font.SetSize(20);
    const int left3 = Cell(3, 2).Left + G().XYOffset.X;
    const ui::TRect own = Bounds(Paint(3, 2).Image, Cell(3, 2), Reddish);
    EXPECT_NEAR(own.Left, left3 + big.TextWidth(QStringLiteral("ab")), 2);
    EXPECT_NEAR(own.Top, textTop + big.TextHeight(QStringLiteral("hg")), 2);

    // Right-aligned: under the characters where they stand.
    G().OnGetAlignment = [](ui::TComponent*, int, int col, TAlignment& h, TVAlignment&) {
        if (col == 4) h = ui::taRightJustify;
    };
    G().SetCellEx(4, 2, QStringLiteral("abcdefgh"));
    G().AddMarker(4, 2, 2, 3);
    const ui::TRect c4 = Cell(4, 2);
    const int right = c4.Right - G().XYOffset.X;
    const ui::TRect aligned = Bounds(Paint(4, 2).Image, c4, Reddish);
    // Right-aligned text starts its full width before the right edge, and the marked "c" follows
    // "ab" from there.
    EXPECT_NEAR(aligned.Left,
                right - m.TextWidth(QStringLiteral("abcdefgh")) + m.TextWidth(QStringLiteral("ab")), 2);
    EXPECT_NEAR(aligned.Top, textTop + lineHeight, 2);
}

// A word-wrapped cell without multi-line cells: the marker stands under its characters on the
// wrapped line where they are drawn.
TEST_F(MarksFixture, AnErrorMarkerFollowsItsCharactersOntoAWrappedLine) {
    G().Multilinecells = false;
    G().SetWordWrap(true);
    ui::TMeasuringCanvas m;
    m.Font.Assign(G().Font());
    const int lineHeight = m.TextHeight(QStringLiteral("hg"));
    // Room for one word a line.
    G().SetColWidths(2, 2 * G().XYOffset.X + m.TextWidth(QStringLiteral("ijklmnop")) + 8);
    G().SetRowHeights(2, 80);
    const int textLeft = Cell(2, 2).Left + G().XYOffset.X, textTop = Cell(2, 2).Top + G().XYOffset.Y;
    G().SetCellEx(2, 2, QStringLiteral("abcdefgh ijklmnop"));
    // The space where the line wraps counts as one character, unlike the two of a written break:
    // "i" is 9, "j" is 10 and "k" is 11.
    G().AddMarker(2, 2, 11, 3);  // "klm" on the second line
    const ui::TRect second = Bounds(Paint(2, 2).Image, Cell(2, 2), Reddish);
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_NEAR(second.Left, textLeft + m.TextWidth(QStringLiteral("ij")), 2);
    EXPECT_LE(second.Right, textLeft + m.TextWidth(QStringLiteral("ijklm")) + 4);
    EXPECT_NEAR(second.Top, textTop + 2 * lineHeight, 2);

    // The first line's characters stay on the first line.
    G().RemoveMarker(2, 2);
    G().AddMarker(2, 2, 2, 3);
    const ui::TRect first = Bounds(Paint(2, 2).Image, Cell(2, 2), Reddish);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NEAR(first.Left, textLeft + m.TextWidth(QStringLiteral("ab")), 2);
    EXPECT_NEAR(first.Top, textTop + lineHeight, 2);
}

// Whether some row of [x0, x1) inside the cell is dark over its whole width: an underline.
bool Underlined(const QImage& image, const ui::TRect& cell, int x0, int x1) {
    // Letters leave gaps in a pixel row, while an underline fills it from end to end. An empty
    // span would count as dark in the first row, so callers must pass x0 below x1.
    for (int y = cell.Top; y < cell.Bottom; ++y) {
        bool all = true;
        for (int x = x0; x < x1 && all; ++x) all = Dark(image.pixel(x, y));
        if (all) return true;
    }
    return false;
}

TEST_F(MarksFixture, WithUnderlineOnHoverOnlyTheLinkUnderTheMouseIsUnderlined) {
    G().URLUnderlineOnHover = true;
    // Black links make the underline pass the Dark test.
    G().SetURLColor(ui::clBlack);
    G().SetCellEx(2, 2, QStringLiteral("<A HREF=\"x\">www</A> <A HREF=\"y\">www</A>"));
    const ui::TRect cell = Cell(2, 2);
    const int w = TextWidth(QStringLiteral("www"));
    const int first = cell.Left + G().XYOffset.X, second = first + w + TextWidth(QStringLiteral(" "));
    const int y = cell.Top + G().XYOffset.Y + 5;
    // Paints the cell anew on each call, so the pair (first link, second link) shows the hover
    // state left by the last mouse move. The spans stop one pixel short at either end to allow for
    // rounding at the edges of the words.
    auto underlines = [&] {
        const QImage image = Paint(2, 2).Image;
        return std::pair{Underlined(image, cell, first + 1, first + w - 1),
                         Underlined(image, cell, second + 1, second + w - 1)};
    };
    EXPECT_EQ(underlines(), std::pair(false, false));
    uitest::MouseMove(&G(), second + w / 2, y);
    EXPECT_EQ(underlines(), std::pair(false, true));
    uitest::MouseMove(&G(), first + w / 2, y);
    EXPECT_EQ(underlines(), std::pair(true, false));
    // The same text in another cell is not hovered.
    G().SetCellEx(3, 2, G().GetCellEx(2, 2));
    const QImage other = Paint(3, 2).Image;
    // The mouse is still on the first link of column 2. Moving the same offsets over by the
    // distance between the columns looks at the matching place in column 3.
    const int shift = Cell(3, 2).Left - cell.Left;
    EXPECT_FALSE(Underlined(other, Cell(3, 2), first + shift + 1, first + shift + w - 1));
    // The pointer keeps its column but goes to row 4, where the cell is empty, so no link may stay
    // hovered.
    uitest::MouseMove(&G(), first + w / 2, Cell(2, 4).Top + 5);
    EXPECT_EQ(underlines(), std::pair(false, false));
    // Leaving the grid for its form leaves the link too.
    uitest::MouseMove(&G(), first + w / 2, y);
    EXPECT_EQ(underlines(), std::pair(true, false));
    uitest::MouseMove(Host.Form.get(), G().Width() + 20, 10);
    EXPECT_EQ(underlines(), std::pair(false, false));
}

TEST_F(MarksFixture, ThePointerFindsTheLinkPaintedUnderItBesideAGraphicOrASortMark) {
    G().URLUnderlineOnHover = true;
    G().SetURLColor(ui::clBlack);
    QStringList entered;
    G().OnAnchorEnter = [&](ui::TComponent*, int, int, const QString& anchor) { entered << anchor; };
    const QString links = QStringLiteral("<A HREF=\"a\">aaaa</A><A HREF=\"b\">bbbb</A>");
    const int wa = TextWidth(QStringLiteral("aaaa"));

    // A 16-pixel picture before the text: the links start 16 pixels further right.
    G().SetCellEx(2, 2, links);
    ui::TBitmap picture(16, 16);
    G().AddBitmap(2, 2, &picture, false, haBeforeText, vaTop);
    const ui::TRect cell = Cell(2, 2);
    const int a = cell.Left + G().XYOffset.X - 1 + 16;  // where the painter starts "aaaa"
    // This is 3 pixels before the end of "aaaa". If the hit test ignored the 16 pixels of the
    // picture, the same point would be 13 pixels into "bbbb", so entering "a" shows that pointer
    // and painter use the same indent.
    uitest::MouseMove(&G(), a + wa - 3, cell.Top + G().XYOffset.Y + 5);
    EXPECT_EQ(entered, QStringList{QStringLiteral("a")});
    const QImage image = Paint(2, 2).Image;
    EXPECT_TRUE(Underlined(image, cell, a + 1, a + wa - 1));
    EXPECT_FALSE(Underlined(image, cell, a + wa + 1, a + 2 * wa - 1));

    // A right-aligned header of the sort column: the text ends 10 pixels before the sort mark.
    uitest::MouseMove(&G(), Cell(4, 4).Left + 5, Cell(4, 4).Top + 5);  // off the link first
    // The pointer has left the first cell by now, so whatever is recorded from here on comes from
    // the header.
    entered.clear();
    G().SortSettings().SetShow(true);
    G().SortSettings().Column = 3;
    G().SetCellEx(3, 0, QStringLiteral("<P ALIGN=\"RIGHT\">") + links + QStringLiteral("</P>"));
    const ui::TRect header = Cell(3, 0);
    const int end = header.Right - G().XYOffset.X - 10;  // where the painter ends "bbbb"
    ui::TMeasuringCanvas fixed;
    fixed.Font.Assign(G().FixedFont());
    const int wb = fixed.TextWidth(QStringLiteral("bbbb"));
    const int wfa = fixed.TextWidth(QStringLiteral("aaaa"));
    const int headerY = header.Top + G().GridLineWidth() + G().XYOffset.Y + 5;
    // Three pixels into "aaaa" as painted. Without the 10 pixels kept for the sort mark the text
    // would start 10 pixels further right, and this point would lie 7 pixels before it and hit
    // nothing.
    uitest::MouseMove(&G(), end - wb - wfa + 3, headerY);
    EXPECT_EQ(entered, QStringList{QStringLiteral("a")});
    const QImage sorted = Paint(3, 0).Image;
    EXPECT_TRUE(Underlined(sorted, header, end - wb - wfa + 1, end - wb - 1));
}

TEST_F(MarksFixture, AFormButtonHeldDownDrawsPressedInItsCellOnly) {
    G().SetOptions(G().Options() | ui::goEditing);
    const QString button = QStringLiteral("<CONTROL TYPE=\"BUTTON\" ID=\"b\" VALUE=\"OK\" WIDTH=\"60\">");
    G().SetCellEx(2, 2, button);
    // Both cells hold a button with the same ID, so the pressed state has to be tied to the cell
    // and not just to the control's name.
    G().SetCellEx(3, 2, button);
    // Looks for the first themed push button in the log; the field after part number 1 is its
    // state. If no button was drawn the test is failed explicitly, because a bare false would read
    // as "not pressed".
    auto pressed = [&](int col) {
        for (const QString& l : Paint(col, 2).Log)
            if (l.startsWith(QStringLiteral("DrawThemeBackground button 1 ")))
                return l.section(u' ', 3, 3).toInt() == ui::PBS_PRESSED;
        ADD_FAILURE() << "no themed push button";
        return false;
    };
    EXPECT_FALSE(pressed(2));
    const ui::TRect cell = Cell(2, 2);
    const ui::TPoint at{cell.Left + G().XYOffset.X + 20, cell.Top + G().XYOffset.Y + 12};
    uitest::MouseDown(&G(), at.X, at.Y);
    EXPECT_TRUE(pressed(2));
    EXPECT_FALSE(pressed(3));
    uitest::MouseUp(&G(), at.X, at.Y);
    EXPECT_FALSE(pressed(2));
}

TEST_F(MarksFixture, NamedPicturesComeFromTheGridsContainerUntilItIsFreed) {
    auto container = std::make_unique<TPictureContainer>(nullptr);
    TPictureItem* item = container->Items().Add();
    // The cell text asks for "logo" in lower case, so finding this item also shows that names
    // match without regard to case.
    item->Name = QStringLiteral("Logo");
    QImage red(20, 10, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    rtl::TMemoryStream stream = imagebytes::StreamOf(imagebytes::Encode(red, "PNG"));
    item->Picture().LoadFromStream(&stream);
    const QString text = QStringLiteral("<IMG SRC=\"logo\">");
    G().SetCellEx(2, 2, text);
    const ui::TRect cell = Cell(2, 2);
    auto pure = [](QRgb c) { return (c & 0xFFFFFF) == 0xFF0000; };
    EXPECT_EQ(Count(Paint(2, 2).Image, cell, pure), 0);

    G().SetPictureContainer(container.get());
    // The picture is 20 by 10 and drawn at its own size: 200 pixels of pure red, exact because PNG
    // loses no colour.
    EXPECT_EQ(Count(Paint(2, 2).Image, cell, pure), 200);
    EXPECT_EQ(G().GetCellTextSize(2, 2, false, false).cx, 22);
    // The grid's hints take the same pictures.
    auto* hint = new THTMLHintWindow(Host.Form.get());
    hint->ActivateHintData({10, 10, 10, 10}, text, &G());
    EXPECT_EQ(hint->TextWidth(), 20);

    // Freed, the container is forgotten by the grid and by the hint window.
    container.reset();
    EXPECT_EQ(G().PictureContainer(), nullptr);
    EXPECT_EQ(Count(Paint(2, 2).Image, cell, pure), 0);
    // No grid is passed this time, so the window relies on what it remembers; with the container
    // gone the picture has no width.
    hint->ActivateHint({10, 10, 10, 10}, text);
    EXPECT_EQ(hint->TextWidth(), 0);
    hint->ReleaseHandle();
}

TEST_F(MarksFixture, TheFilterRowGivesItsGlyphRoomAndShowsTheGlyph) {
    // Offering a filter value for every column gives the header cells in row 0 their drop-down
    // glyph.
    G().OnGetColumnFilter = [](ui::TComponent*, int, QStringList& list) { list << QStringLiteral("a"); };
    G().OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& h, TVAlignment&) {
        h = ui::taRightJustify;
    };
    ASSERT_EQ(G().FilterDropDownRow(), 0);
    G().SetCellEx(2, 0, QStringLiteral("<P ALIGN=\"RIGHT\">x</P>"));
    G().SetCellEx(3, 0, QStringLiteral("x"));
    const TPainted html = Paint(2, 0), plain = Paint(3, 0);
    const int inner = Cell(2, 0).Right - G().XYOffset.X;
    // HTML text leaves 18 pixels for the glyph and plain text, checked below, leaves 16. The loop
    // alone would pass if nothing had been drawn, so the next line asks for at least one
    // rectangle.
    for (const ui::TRect& r : TextRects(html.Log, QStringLiteral("x"))) EXPECT_EQ(r.Right, inner - 18);
    EXPECT_FALSE(TextRects(html.Log, QStringLiteral("x")).empty());
    ASSERT_EQ(TextRects(plain.Log, QStringLiteral("x")).size(), 1u);
    EXPECT_EQ(TextRects(plain.Log, QStringLiteral("x"))[0].Right, Cell(3, 0).Right - G().XYOffset.X - 16);
    // The glyph is the grid's own funnel where the application set none.
    const ui::TRect glyph{Cell(3, 0).Right - 16, Cell(3, 0).Top, Cell(3, 0).Right, Cell(3, 0).Top + 16};
    EXPECT_GT(Count(plain.Image, glyph, Dark), 20);
}

TEST_F(MarksFixture, XYOffsetTopLeftOnlyLeavesTheRightEdgeWhenPainting) {
    G().OnGetAlignment = [](ui::TComponent*, int, int, TAlignment& h, TVAlignment&) {
        h = ui::taRightJustify;
    };
    G().SetCellEx(2, 2, QStringLiteral("abc"));
    G().XYOffset = {7, 3};
    // Takes the last rectangle drawn for the text; -1 stands for no drawing and can equal neither
    // expected edge.
    auto right = [&] {
        const std::vector<ui::TRect> r = TextRects(Paint(2, 2).Log, QStringLiteral("abc"));
        return r.empty() ? -1 : r.back().Right;
    };
    EXPECT_EQ(right(), Cell(2, 2).Right - 7);
    G().XYOffsetTopLeftOnly = true;
    EXPECT_EQ(right(), Cell(2, 2).Right);
}

TEST_F(MarksFixture, AGraphicBeforeTheTextIndentsTheSortGlyph) {
    G().SetCellEx(2, 0, QStringLiteral("Name"));
    G().SortSettings().SetShow(true);
    G().SortSettings().Column = 2;
    G().SortSettings().Direction = sdAscending;
    ui::TBitmap picture(16, 16);
    G().AddBitmap(2, 0, &picture, false, haBeforeText, vaTop);
    const QStringList log = Paint(2, 0).Log;
    ui::TMeasuringCanvas m;
    m.Font.Assign(G().FixedFont());
    const ui::TRect r = Cell(2, 0);
    const int tw = std::min(r.Right - r.Left - 16, m.TextWidth(QStringLiteral("Name")));
    // The sort mark is centred 10 pixels after the text, and the picture before the text moves it
    // another 16 to the right. The text width is capped at the cell width less 16.
    const int x = r.Left + tw + 16 + 10, y = r.Top + 8;
    EXPECT_TRUE(log.contains(QStringLiteral("MoveTo %1,%2").arg(x - 4).arg(y + 4)))
        << log.join(u'\n').toStdString();
    G().RemoveBitmap(2, 0);
}

TEST_F(MarksFixture, RowsOutsideADisjunctSelectionKeepTheirColours) {
    G().SetOptions(G().Options() | ui::goRowSelect);
    G().MouseActions().SetDisjunctRowSelect(true);
    G().SetSelectionColor(0x00FFFF);       // yellow
    G().SetSelectionTextColor(ui::clRed);  // red text on selected rows
    // Full block characters fill their cells with the text colour, which gives the pixel counts
    // large areas instead of thin strokes.
    G().SetCellEx(2, 2, QStringLiteral("\u2588\u2588\u2588"));
    G().SetCellEx(2, 3, QStringLiteral("\u2588\u2588\u2588"));
    G().SetRowSelect(2, true);
    // The framework hands both rows in as selected (row selection); only row 2 is.
    EXPECT_GT(Count(Paint(2, 2, ui::gdSelected).Image, Cell(2, 2), Reddish), 20);
    const QImage other = Paint(2, 3, ui::gdSelected).Image;
    EXPECT_EQ(Count(other, Cell(2, 3), Reddish), 0);
    EXPECT_GT(Count(other, Cell(2, 3), Dark), 20);

    // Persistent flags belong to real rows: with row 2 hidden, shown row 2 is real row 3.
    G().MouseActions().RowSelectPersistent = true;
    G().SetRowSelect(2, false);
    G().SetCellEx(2, 4, QStringLiteral("\u2588\u2588\u2588"));
    G().HideRow(2);
    // This 3 is a real row, shown as row 2. Taken as a shown row it would select real row 4
    // instead, and the two paintings below would swap their colours.
    G().SetRowSelect(3, true);
    ASSERT_EQ(G().GetCellEx(2, 2), QStringLiteral("\u2588\u2588\u2588"));
    EXPECT_GT(Count(Paint(2, 2, ui::gdSelected).Image, Cell(2, 2), Reddish), 20);
    const QImage below = Paint(2, 3, ui::gdSelected).Image;  // real row 4
    EXPECT_EQ(Count(below, Cell(2, 3), Reddish), 0);
    EXPECT_GT(Count(below, Cell(2, 3), Dark), 20);
}

TEST_F(MarksFixture, AHiddenSelectionGivesACheckBoxCellItsOwnColoursBackInAFocusedGrid) {
    G().SetOptions(G().Options() | ui::goRowSelect);
    G().SetShowSelection(false);
    // The case under test depends on the grid having the focus, so the test stops at once if it
    // does not get it.
    G().SetFocus();
    ASSERT_TRUE(G().Focused());
    // The background hook paints its own text colour into every cell.
    G().OnCustomCellBkgDraw = [](ui::TComponent*, ui::TCanvas& canvas, int, int, ui::TGridDrawState,
                                 ui::TRect, bool) { canvas.Font.SetColor(ui::clRed); };
    const QString blocks = QStringLiteral("\u2588\u2588\u2588");
    G().SetCellEx(2, 2, blocks);
    G().SetCellEx(3, 2, blocks);
    G().AddCheckBox(3, 2, false, false);
    // Without a check box the focused grid leaves the colours as they are.
    EXPECT_GT(Count(Paint(2, 2, ui::gdSelected).Image, Cell(2, 2), Reddish), 20);
    // The hook has set red for this cell as well, so dark text means the cell's own colour was put
    // back after the hook ran.
    const QImage box = Paint(3, 2, ui::gdSelected).Image;
    EXPECT_EQ(Count(box, Cell(3, 2), Reddish), 0);
    EXPECT_GT(Count(box, Cell(3, 2), Dark), 20);
}

TEST_F(MarksFixture, TheFilterEditRowShowsTheFilterTypeBeforeTheTextAndItsNameInAnEmptyCell) {
    G().FilterEdit().SetRow(0);
    G().FilterEdit().SetEnabled(true);
    G().SetCellEx(2, 0, QStringLiteral("abc"));
    const TPainted written = Paint(2, 0), empty = Paint(3, 0);
    const ui::TRect cell = Cell(2, 0);
    const int left = cell.Left + G().GridLineWidth() + G().XYOffset.X;  // a fixed cell starts inside its line
    // Contains, the type of a column without a condition: its blue mark in the image's place.
    auto blue = [](QRgb c) { return qBlue(c) > 140 && qRed(c) < 40; };
    EXPECT_GT(Count(written.Image, {left, cell.Top, left + 16, cell.Top + 16}, blue), 10);
    ASSERT_EQ(TextRects(written.Log, QStringLiteral("abc")).size(), 1u);
    // The text starts after the 16 pixels of the image and a gap of 2.
    EXPECT_EQ(TextRects(written.Log, QStringLiteral("abc"))[0].Left, left + 18);
    // An empty cell names its type in grey italics.
    EXPECT_EQ(TextRects(empty.Log, QStringLiteral("Contains")).size(), 1u);
    EXPECT_GT(Count(empty.Image, Cell(3, 0), [](QRgb c) { return (c & 0xFFFFFF) == 0x808080; }), 0);
    // Another type shows its own image.
    G().ApplyFilterEdit(2, ftEqual);
    const QImage equal = Paint(2, 0).Image;
    // Compares the same 16 by 16 square before and after the change of type, so only the image
    // itself can make the difference.
    EXPECT_NE(equal.copy(left, cell.Top, 16, 16), written.Image.copy(left, cell.Top, 16, 16));
}

TEST_F(MarksFixture, AModifiedRowIsMarkedAtTheRightEdgeOfColumnZero) {
    G().ShowModified().Enabled = true;
    G().ShowModified().SetColor(ui::clLime);
    G().SetRowModified(3, true);
    auto lime = [](QRgb c) { return (c & 0xFFFFFF) == 0x00FF00; };
    const ui::TRect cell = Cell(0, 3);
    const QImage marked = Paint(0, 3).Image;
    // The search covers the whole surface, so this also shows that no lime falls outside the
    // strip, which is 4 pixels wide and as high as the cell.
    EXPECT_EQ(Bounds(marked, {0, 0, 600, 240}, lime),
              (ui::TRect{cell.Right - 4, cell.Top, cell.Right, cell.Bottom}));
    EXPECT_EQ(Count(Paint(0, 2).Image, {0, 0, 600, 240}, lime), 0);  // a row not modified
    EXPECT_EQ(Count(Paint(1, 3).Image, {0, 0, 600, 240}, lime), 0);  // another column
    G().ShowModified().Enabled = false;
    // The row is still flagged as modified; switching the option off is enough to hide the marker.
    EXPECT_EQ(Count(Paint(0, 3).Image, {0, 0, 600, 240}, lime), 0);
}

TEST_F(MarksFixture, TheFilterMenuAndTheSearchBarHaveAPictureOnEveryFace) {
    ui::TPopupMenu& menu = G().FilterPopup();
    ASSERT_EQ(menu.Items().Count(), 9);
    ASSERT_EQ(menu.Images, &G().FilterTypeImages());
    std::vector<QImage> seen;
    for (int i = 0; i < menu.Items().Count(); ++i) {
        const QImage image = menu.ItemImage(*menu.Items().Items(i));
        ASSERT_FALSE(image.isNull()) << i;
        int opaque = 0;
        // Counting pixels that are not fully transparent catches an image that exists but is
        // blank.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 10) << i;
        // Each image is compared with all earlier ones, so nine entries make 36 pairs and no two
        // types may share a picture.
        for (const QImage& other : seen) EXPECT_NE(image, other) << i;
        seen.push_back(image);
    }
    const TSearchPanel& bar = *G().SearchPanel();
    for (TZvGridButton* b :
         {bar.ForwardButton(), bar.BackwardButton(), bar.ExitButton(), bar.HiliteButton()}) {
        EXPECT_FALSE(b->Glyph().Empty());
        EXPECT_FALSE(b->GlyphDisabled().Empty());
    }
    // The exit button alone is also checked for its hot and pressed pictures.
    EXPECT_FALSE(bar.ExitButton()->GlyphHot().Empty());
    EXPECT_FALSE(bar.ExitButton()->GlyphDown().Empty());
}

}  // namespace
}  // namespace grid
