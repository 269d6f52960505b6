// Sizing columns and rows to their content: widths come from the kernel's own text measuring in
// the grid's font, so the expected numbers are computed with a measuring canvas, not guessed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/forms.h"

namespace grid {
namespace {

// The font is copied into a canvas of its own, so measuring leaves the grid alone. Expected widths
// are built from this result plus fixed extras, which keeps the tests valid for whatever font the
// platform supplies.
int TextWidthIn(const ui::TFont& font, const QString& text) {
    ui::TMeasuringCanvas c;
    c.Font.Assign(font);
    return c.TextWidth(text);
}
// The letters g and h reach below and above the small letters, so their height stands for one full
// text line in the row height tests.
int GhHeightIn(const ui::TFont& font) {
    ui::TMeasuringCanvas c;
    c.Font.Assign(font);
    return c.TextHeight(QStringLiteral("gh"));
}

// A text exactly `w` pixels wide in the font, made of runs of a few letters; empty when no mix
// of them reaches w exactly.
QString TextOfWidth(const ui::TFont& font, int w) {
    // The letters at 0, 2 and 4 are used: W, a and i, one wide, one medium and one narrow. With 0
    // to 11 of each there are 12 x 12 x 12 = 1728 mixes to try, and the first one of the right
    // width is returned.
    const QString letters = QStringLiteral("Wmaeil.");
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
            for (int c = 0; c < 12; ++c) {
                const QString s = QString(a, letters[0]) + QString(b, letters[2]) + QString(c, letters[4]);
                if (TextWidthIn(font, s) == w) return s;
            }
    // An empty text measures 0, so a caller that needs a real width must check the result before
    // relying on it.
    return {};
}

// The form comes first among the members because the constructor passes its address to the grid.
// The box keeps a plain pointer and does not delete the grid; its lifetime is left to the form.
struct TGridBox {
    ui::TForm form{nullptr};
    ZOzeVuzuroVize* grid = nullptr;
    TGridBox(int cols, int rows) {
        grid = new ZOzeVuzuroVize(&form);
        grid->SetParent(&form);
        // The size is fixed because the tests on filling the width and on the scroll bar depend on
        // the client area.
        grid->SetBounds(0, 0, 400, 200);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
    }
};

TEST(AutoSize, ColumnWidthIsTheWidestTextWithMarginsAndLines) {
    TGridBox box(3, 4);
    ZOzeVuzuroVize& g = *box.grid;
    const QString forty = TextOfWidth(g.Font(), 40);
    // If the font cannot make this text, the test stops here with a clear reason instead of
    // failing later on a wrong column width.
    ASSERT_EQ(TextWidthIn(g.Font(), forty), 40) << "the font cannot make a 40-pixel text";
    g.SetCells(1, 1, QStringLiteral("ab"));
    g.SetCells(1, 2, forty);
    g.XYOffset = {2, 2};
    g.AutoSizeCol(1, 0);
    // The horizontal offset of 2 counts on both sides, which gives 4, then come 2 for grid lines
    // and an extra 2, so the column is 48 wide.
    EXPECT_EQ(g.ColWidths(1), 40 + 4 + 2 + 2);
    g.XYOffsetTopLeftOnly = true;
    g.AutoSizeCol(1, 0);
    // With the offset on the left side alone, one margin of 2 falls away and the same text needs
    // 46.
    EXPECT_EQ(g.ColWidths(1), 40 + 2 + 2 + 2);
}

TEST(AutoSize, NodeColumnRoomForGlyphAndIndentation) {
    TGridBox box(3, 8);
    ZOzeVuzuroVize& g = *box.grid;
    g.XYOffset = {2, 2};
    g.CellNode().SetNodeIndent(30);
    // The first node covers rows 2 to 5, and the second one, rows 3 and 4, lies inside it, which
    // makes two levels of indentation.
    g.AddNode(2, 4);
    g.AddNode(3, 2);  // one level deeper: its rows are indented twice
    // The column starts far too narrow, so a growing call has to reach the full room by itself.
    g.SetColWidths(0, 5);
    // Growing only, the column keeps the deepest indentation + the flat glyph's 4.
    g.AutoGrowCol(0, 0);
    // Two levels of 30 plus 4 make 64, although no cell in the column has any text.
    EXPECT_EQ(g.ColWidths(0), 4 + 2 * 30);
    // Only node rows get the 16 of the expand glyph: the header row measured alone has none.
    g.ColumnSize().Rows = arFixed;
    g.SetCells(0, 0, QStringLiteral("Head"));
    g.AutoSizeCol(0, 0);
    // The same header in a grid without nodes gives the reference width. Equal results show that
    // neither the glyph nor the indentation is added when the header row is measured alone.
    TGridBox plain(3, 8);
    plain.grid->XYOffset = {2, 2};
    plain.grid->ColumnSize().Rows = arFixed;
    plain.grid->SetCells(0, 0, QStringLiteral("Head"));
    plain.grid->AutoSizeCol(0, 0);
    EXPECT_EQ(g.ColWidths(0), plain.grid->ColWidths(0));
    g.ColumnSize().Rows = arNormal;
    g.SetCells(0, 0, QString());
    g.AutoSizeCol(0, 0);
    // With the header left out, the node rows decide: 16 for the glyph, 4 for both margins, 2 and
    // 2, together 24. The column shrinks from 64, so sizing to content does not keep the
    // indentation that growing asked for.
    EXPECT_EQ(g.ColWidths(0), 16 + 4 + 2 + 2);
}

TEST(AutoSize, ColumnLimitsGrowOnlyAndMeasuredRows) {
    // Setup runs after the default texts are in place, so a case may replace them. Expected gets
    // the same grid after sizing, because the widths have to be measured in that grid's fonts.
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Setup;
        std::function<int(ZOzeVuzuroVize&)> Expected;
    };
    const int base = 4 + 2 + 2;  // margins both sides, grid lines, the extra 2
    const std::vector<TCase> cases = {
        {"equal limits are no limit", [](ZOzeVuzuroVize& g) { g.MinColWidth = g.MaxColWidth = 50; },
         [&](ZOzeVuzuroVize& g) {
             // Both limits are 50, and the text still gets its full measured width plus the 8 of
             // base, so neither of them is applied.
             return TextWidthIn(g.Font(), QStringLiteral("a long data text here")) + base;
         }},
        {"the maximum caps the width", [](ZOzeVuzuroVize& g) { g.MaxColWidth = 30; },
         [](ZOzeVuzuroVize&) { return 30; }},
        {"the minimum raises the width", [](ZOzeVuzuroVize& g) { g.MinColWidth = 300; },
         [](ZOzeVuzuroVize&) { return 300; }},
        {"grow only keeps a wider column",
         [](ZOzeVuzuroVize& g) {
             // The width of 333 is set by hand before sizing and has to outlast a measurement that
             // comes out smaller.
             g.SizeGrowOnly = true;
             g.SetColWidths(1, 333);
         },
         [](ZOzeVuzuroVize&) { return 333; }},
        {"arFixed measures only the header row", [](ZOzeVuzuroVize& g) { g.ColumnSize().Rows = arFixed; },
         [&](ZOzeVuzuroVize& g) { return TextWidthIn(g.FixedFont(), QStringLiteral("Hd")) + base; }},
        {"arNormal leaves the header out",
         [](ZOzeVuzuroVize& g) {
             // The header is made longer than the data, so measuring it by mistake would give a
             // visibly larger width.
             g.ColumnSize().Rows = arNormal;
             g.SetCells(1, 0, QStringLiteral("a header far wider than the data of the column"));
         },
         [&](ZOzeVuzuroVize& g) {
             return TextWidthIn(g.Font(), QStringLiteral("a long data text here")) + base;
         }},
        {"padding is added within the limits", [](ZOzeVuzuroVize& g) { g.MaxColWidth = 40; },
         [](ZOzeVuzuroVize&) { return 40; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridBox box(3, 3);
        ZOzeVuzuroVize& g = *box.grid;
        g.SetCells(1, 0, QStringLiteral("Hd"));
        g.SetCells(1, 1, QStringLiteral("a long data text here"));
        c.Setup(g);
        // The padding of 25 is chosen by the start of the case's name, so renaming that case
        // changes what it tests. There the text plus 25 still has to end at the maximum of 40,
        // which means the limit is applied after the padding.
        g.AutoSizeCol(1, c.Name.rfind("padding", 0) == 0 ? 25 : 0);
        EXPECT_EQ(g.ColWidths(1), c.Expected(g));
    }
}

TEST(AutoSize, GrowOnlyColumnsNeverNarrowAndPaddingAddsUp) {
    TGridBox box(4, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetCells(1, 1, QStringLiteral("x"));
    g.SetCells(2, 1, QStringLiteral("a much longer text"));
    // One column starts wider than its text needs and one narrower, so a single call shows both
    // keeping and growing.
    g.SetColWidths(1, 200);
    g.SetColWidths(2, 5);
    g.AutoGrowColumns(false, 0);
    EXPECT_EQ(g.ColWidths(1), 200);
    EXPECT_EQ(g.ColWidths(2), TextWidthIn(g.Font(), QStringLiteral("a much longer text")) + 8);
    // AutoGrowColumns works by switching SizeGrowOnly on for its own run; left on, it would stop
    // later calls from narrowing columns, such as the next one here.
    EXPECT_FALSE(g.SizeGrowOnly) << "the forced setting is given back";
    g.SetColWidths(0, 77);
    g.AutoSizeColumns(false, 10);
    EXPECT_EQ(g.ColWidths(0), 77) << "fixed columns are left out";
    // The plain sizing narrows the column from 200 to its text, the usual 8 and the padding of 10.
    EXPECT_EQ(g.ColWidths(1), TextWidthIn(g.Font(), QStringLiteral("x")) + 8 + 10);
}

TEST(AutoSize, UpdateAutoColumnSizeEventMayChangeTheWidth) {
    TGridBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetCells(1, 1, QStringLiteral("text"));
    int asked = -1;
    // The width comes in by reference, and what the handler leaves there becomes the column's
    // width. The start value of -1 for asked shows whether the handler ran at all.
    g.OnUpdateColumnSize = [&](ui::TComponent*, int col, int& width) {
        asked = col;
        width = 99;
    };
    g.AutoSizeCol(1, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g.ColWidths(1), 99);
}

TEST(AutoSize, RowHeightsFromLinesAndWrapping) {
    TGridBox box(3, 4);
    ZOzeVuzuroVize& g = *box.grid;
    const int gh = GhHeightIn(g.Font());
    g.Multilinecells = true;
    g.SetCells(1, 1, QStringLiteral("one\r\ntwo\r\nthree"));
    g.SetCells(2, 1, QStringLiteral("single"));
    // Lines are counted for the whole row, so the three-line cell outweighs its single-line
    // neighbour. With Multilinecells off the same text counts as one line.
    EXPECT_EQ(g.MaxLinesInRow(1), 3);
    EXPECT_EQ(g.MaxLinesInRow(2), 1);
    g.Multilinecells = false;
    EXPECT_EQ(g.MaxLinesInRow(1), 1);
    g.Multilinecells = true;

    g.SetWordWrap(false);
    g.AutoSizeRows(false, 0);
    // Without word wrap each line takes its height plus 2, and the vertical offset is added once.
    // Row 2 has no text in its data cells and still gets the height of one line.
    EXPECT_EQ(g.RowHeights(1), 3 * (gh + 2) + g.XYOffset.Y);
    EXPECT_EQ(g.RowHeights(2), 1 * (gh + 2) + g.XYOffset.Y);
    EXPECT_EQ(g.RowHeights(0), g.DefaultRowHeight()) << "fixed rows are left out";

    g.SetWordWrap(true);
    // The height of 5 makes sure that the next result comes from the call and is not left over
    // from the sizing above.
    g.SetRowHeights(1, 5);
    g.AutoSizeRow(1, 0);
    // With word wrap the formula differs: the lines are not given 2 each; instead the total offset
    // and two grid line widths are added once for the row.
    EXPECT_EQ(g.RowHeights(1), 3 * gh + g.TotalYOffset() + 2 * g.GridLineWidth());
    g.MaxRowHeight = 20;
    g.AutoSizeRow(1, 0);
    EXPECT_EQ(g.RowHeights(1), 20);
}

TEST(AutoSize, ZoomedFontBelowOnePointStillMeasuresText) {
    TGridBox box(2, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetCells(1, 1, QStringLiteral("zoomed"));
    g.SetWordWrap(true);
    // Size plus zoom comes to -5 whatever the font's size is. The expected height is measured at 1
    // point, so the sum is held at that lowest size.
    g.ZoomFactor = -g.Font().Size() - 5;  // far below 1 point
    g.AutoSizeRow(1, 0);
    ui::TFont onePoint;
    onePoint.Assign(g.Font());
    onePoint.SetSize(1);
    EXPECT_EQ(g.RowHeights(1), GhHeightIn(onePoint) + g.TotalYOffset() + 2 * g.GridLineWidth());
}

TEST(AutoSize, CellsTakeTheTallestCellOfARow) {
    TGridBox box(3, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.Multilinecells = true;
    g.SetWordWrap(false);
    // The tall cell comes first: measuring the short last column must not shrink the row.
    g.SetCells(0, 1, QStringLiteral("a\r\nb\r\nc"));
    g.SetCells(2, 1, QStringLiteral("z"));
    g.AutoSizeCells(true, 0, 0);
    const int gh = GhHeightIn(g.Font());
    // AutoSizeCells adds less than the other calls: no 2 per line as in AutoSizeRows, and for a
    // column just the horizontal offset instead of the 8 of AutoSizeCol. The results of these
    // calls must not be mixed.
    EXPECT_EQ(g.RowHeights(1), 3 * gh + g.XYOffset.Y);
    EXPECT_EQ(g.ColWidths(2), TextWidthIn(g.Font(), QStringLiteral("z")) + g.XYOffset.X);
    // The count is back at 0, so each update lock taken during the sizing was released and the
    // grid repaints again.
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(AutoFit, FillsTheRoomExactly) {
    struct TCase {
        std::string Name;
        std::vector<int> Widths;  // column 0 is fixed
    };
    const std::vector<TCase> cases = {
        {"proportional", {120, 30, 50, 20}},
        {"fixed column wider than any data column", {300, 11, 13, 17}},
        {"already filling", {20, 100, 100, 0}},
        {"all data widths 0", {20, 0, 0, 0}},
        {"room smaller than the columns", {20, 900, 700, 800}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridBox box(4, 3);
        ZOzeVuzuroVize& g = *box.grid;
        // Vertical lines are switched off so that the column widths alone have to add up to the
        // room.
        g.SetOptions(g.Options() & ~(ui::goVertLine | ui::goFixedVertLine));
        // The two uses of Width cancel out, so the room is the client width less the fixed column.
        const int room = g.Width() - c.Widths[0] - (g.Width() - g.ClientWidth());
        std::vector<int> w = c.Widths;
        // The last column is set to what the two columns of 100 leave over, so the sum already
        // equals the room and no width may change.
        if (c.Name == "already filling") w[3] = room - 200;
        for (int i = 0; i < 4; ++i) g.SetColWidths(i, w[static_cast<std::size_t>(i)]);
        g.AutoFitColumns(false);
        EXPECT_EQ(g.ColWidths(0), w[0]) << "the fixed column keeps its width";
        int sum = 0, widest = 1;
        for (int i = 1; i < 4; ++i) {
            // Rounding and the correction after it could push a small column below 0, above all
            // when the fixed column of 300 leaves little room.
            EXPECT_GE(g.ColWidths(i), 0);
            sum += g.ColWidths(i);
            if (w[static_cast<std::size_t>(i)] > w[static_cast<std::size_t>(widest)]) widest = i;
        }
        EXPECT_EQ(sum, room);
        if (c.Name == "already filling") {
            for (int i = 1; i < 4; ++i) EXPECT_EQ(g.ColWidths(i), w[static_cast<std::size_t>(i)]);
        }
        if (c.Name == "all data widths 0") {
            // There are no proportions to follow when all widths are 0, so the room is shared
            // evenly. One column may take the leftover pixels, at most room % 3 of them, which
            // explains the tolerance.
            EXPECT_LE(std::abs(g.ColWidths(1) - g.ColWidths(2)), 1 + room % 3);
        }
    }
}

TEST(AutoFit, FillsTheClientWidthWhileTheVerticalBarShows) {
    // Forty rows do not fit into a height of 200, so the vertical bar takes part of the width.
    TGridBox box(4, 40);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetOptions(g.Options() & ~(ui::goVertLine | ui::goFixedVertLine));
    const ui::TRect frame = g.ui::TWinControl::NonClientInsets();
    // The client width must be smaller than the control without its frame, otherwise no bar is
    // showing and the sums below would prove nothing.
    ASSERT_LT(g.ClientWidth(), g.Width() - frame.Left - frame.Right) << "the vertical bar shows";
    for (int c = 0; c < 4; ++c) g.SetColWidths(c, 30 + c);
    g.AutoFitColumns(false);
    int sum = 0;
    for (int c = 0; c < 4; ++c) sum += g.ColWidths(c);
    EXPECT_EQ(sum, g.ClientWidth());
    // The second call passes true, and the sum must meet the client width again, so the bar is
    // allowed for in both modes.
    g.AutoFitColumns(true);
    sum = 0;
    for (int c = 0; c < 4; ++c) sum += g.ColWidths(c);
    EXPECT_EQ(sum, g.ClientWidth());
}

TEST(AutoSize, AVerticalMergeSizesNoneOfItsRows) {
    TGridBox box(3, 4);
    ZOzeVuzuroVize& g = *box.grid;
    const int gh = GhHeightIn(g.Font());
    g.Multilinecells = true;
    g.SetWordWrap(true);
    g.SetCells(1, 1, QStringLiteral("one\r\ntwo\r\nthree"));
    // The block starts at column 1, row 1 and is one column wide and two rows high. Its three
    // lines would need more than one row's height, yet the row is sized by the single line in
    // column 2.
    g.MergeCells(1, 1, 1, 2);
    g.SetCells(2, 1, QStringLiteral("single"));
    g.AutoSizeRow(1, 0);
    EXPECT_EQ(g.RowHeights(1), gh + g.TotalYOffset() + 2 * g.GridLineWidth());
}

TEST(AutoFit, RemainderGoesToTheWidestDataColumn) {
    TGridBox box(4, 3);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetOptions(g.Options() & ~(ui::goVertLine | ui::goFixedVertLine));
    // Widths whose scaled shares do not add up to the room, so a remainder is left.
    const int room = g.ClientWidth() - 250;
    // This repeats the rounding to the nearest whole number that the expected widths rely on: w is
    // its share of the sum s, scaled to the total t.
    auto share = [](int w, double t, double s) { return static_cast<int>(std::nearbyint(w * t / s)); };
    std::vector<int> w;
    int rest = 0;
    // The search looks for a first width that leaves a remainder. With a room of 146, widths 3, 29
    // and 11 scale to 10, 98 and 37, which is t = 145; scaled to that total they stay the same, so
    // 1 pixel is left and the middle column gets 99.
    for (int a = 3; a < 40 && rest == 0; ++a) {
        w = {a, 29, 11};
        const double s = a + 29 + 11, e = room / s;
        const double t = std::nearbyint(a * e) + std::nearbyint(29 * e) + std::nearbyint(11 * e);
        rest = room - share(a, t, s) - share(29, t, s) - share(11, t, s);
        if (rest != 0) {
            g.SetColWidths(0, 250);
            for (int i = 0; i < 3; ++i) g.SetColWidths(i + 1, w[static_cast<std::size_t>(i)]);
            // From here w holds the expected result and no longer the starting widths, which the
            // grid has already been given.
            w = {share(a, t, s), share(29, t, s) + rest, share(11, t, s)};
        }
    }
    // If no width gave a remainder, the grid was not set up and the comparison would be empty, so
    // the test ends here.
    ASSERT_NE(rest, 0);
    g.AutoFitColumns(false);
    EXPECT_EQ(g.ColWidths(0), 250);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.ColWidths(i + 1), w[static_cast<std::size_t>(i)]);
}

TEST(AutoSize, SizeToCellsFitsTheControlAndKeepsTheScrollBars) {
    TGridBox box(3, 4);
    ZOzeVuzuroVize& g = *box.grid;
    g.SetScrollBars(ui::ssVertical);
    for (int c = 0; c < 3; ++c) g.SetColWidths(c, 40 + c);
    for (int r = 0; r < 4; ++r) g.SetRowHeights(r, 20 + r);
    g.SizeToCells();
    // The client area, not the outer size, has to match the sums 123 and 86. The control is
    // therefore larger by its frame, and the scroll bar setting must survive the resizing.
    EXPECT_EQ(g.ClientWidth(), 40 + 41 + 42);
    EXPECT_EQ(g.ClientHeight(), 20 + 21 + 22 + 23);
    EXPECT_EQ(g.ScrollBars(), ui::ssVertical);
}

}  // namespace
}  // namespace grid
