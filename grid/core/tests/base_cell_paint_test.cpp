// Pixels of the base cell painter on small grids of 20 × 12 cells.
#include <gtest/gtest.h>

#include <QImage>

#include "grid/core/tests/test_grid.h"
#include "grid/support/selection_box.h"

namespace grid {
namespace {

using ui::TColor;
using ui::TRect;

constexpr TColor kLineColour = 0x0000FF, kFixedLineColour = 0x00FFFF;

struct PaintFixture : ::testing::Test {
    PaintFixture() : Host(100, 60, 5, 5) {
        G().SetScrollBars(ui::ssNone);
        G().SetGridLineColor(kLineColour);
        G().SetGridFixedLineColor(kFixedLineColour);
    }
    TTestGrid& G() { return *Host.G; }
    TColor At(int x, int y) const { return Host.At(x, y); }
    // Parks the selection away from the cells a test looks at.
    void SelectNothing() { G().SetSelection({-1, -1, -1, -1}); }
    TGridOnForm<TTestGrid> Host;
};

TEST_F(PaintFixture, ThickLinesOnNormalCellsThinLinesOnFixedCells) {
    G().SetGridLineWidth(3);
    SelectNothing();
    G().PaintNow();
    const TRect r = G().CellRect(2, 2);
    const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
    // Bottom and right lines three pixels wide, drawn over the cell's last three rows / columns.
    for (int y = r.Bottom - 3; y < r.Bottom; ++y) EXPECT_EQ(At(midX, y), kLineColour) << "y " << y;
    for (int x = r.Right - 3; x < r.Right; ++x) EXPECT_EQ(At(x, midY), kLineColour) << "x " << x;
    EXPECT_EQ(At(midX, r.Bottom - 4), kNormalColour);
    EXPECT_EQ(At(r.Right - 4, midY), kNormalColour);
    // The content rectangle is inset by the line width.
    ASSERT_EQ(G().ContentCount(2, 2), 1);
    for (const auto& call : G().Content) {
        if (call.Col == 2 && call.Row == 2) {
            EXPECT_EQ(call.Rect, r.Inflate(-3, -3));
        }
    }
    // A fixed cell: one pixel in the fixed line colour.
    const TRect f = G().CellRect(2, 0);
    const int fx = (f.Left + f.Right) / 2;
    EXPECT_EQ(At(fx, f.Bottom - 1), kFixedLineColour);
    EXPECT_EQ(At(fx, f.Bottom - 2), kFixedColour);
    EXPECT_EQ(At(f.Right - 1, (f.Top + f.Bottom) / 2), kFixedLineColour);
    EXPECT_EQ(At(f.Right - 2, (f.Top + f.Bottom) / 2), kFixedColour);
}

TEST_F(PaintFixture, LineOptionsOfFixedAndNormalCells) {
    struct Case {
        ui::TGridOptions options;
        bool fixedHorz, fixedVert, horz, vert;
    };
    const Case cases[] = {
        {ui::goFixedVertLine | ui::goFixedHorzLine | ui::goVertLine | ui::goHorzLine, true, true, true, true},
        {ui::goVertLine | ui::goHorzLine, false, false, true, true},
        {ui::goFixedVertLine | ui::goFixedHorzLine, true, true, false, false},
        {ui::goFixedHorzLine | ui::goVertLine, true, false, false, true},
    };
    SelectNothing();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options);
        G().SetOptions(c.options);
        G().PaintNow();
        const TRect f = G().CellRect(0, 2), n = G().CellRect(2, 2);
        const int fx = (f.Left + f.Right) / 2, fy = (f.Top + f.Bottom) / 2;
        const int nx = (n.Left + n.Right) / 2, ny = (n.Top + n.Bottom) / 2;
        EXPECT_EQ(At(fx, f.Bottom - 1), c.fixedHorz ? kFixedLineColour : kFixedColour);
        EXPECT_EQ(At(f.Right - 1, fy), c.fixedVert ? kFixedLineColour : kFixedColour);
        EXPECT_EQ(At(nx, n.Bottom - 1), c.horz ? kLineColour : kNormalColour);
        EXPECT_EQ(At(n.Right - 1, ny), c.vert ? kLineColour : kNormalColour);
    }
}

TEST_F(PaintFixture, HoverRowColoursFollowHoverRowCells) {
    constexpr TColor kHover = 0x123456;
    G().SetHoverRow(true);
    G().SetHoverRowColor(kHover);
    G().SetHoverRowIdx(2);
    G().SetSelection({3, 2, 3, 2});  // (3, 2) selected; (2, 2) normal; (0, 2) fixed
    struct Case {
        THoverRowCells cells;
        TColor normal, selected, fixed;
    };
    const Case cases[] = {
        {hcNormal | hcSelected, kHover, kHover, kFixedColour},
        {hcNormal, kHover, kSelectedColour, kFixedColour},
        {hcFixed, kHover, kSelectedColour, kHover},
        {0, kHover, kSelectedColour, kFixedColour},  // a normal cell always takes it
        {hcNormal | hcSelected | hcFixed, kHover, kHover, kHover},
    };
    auto centre = [&](int col, int row) {
        const TRect r = G().CellRect(col, row);
        return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cells " << int(c.cells));
        G().SetHoverRowCells(c.cells);
        G().PaintNow();
        EXPECT_EQ(centre(2, 2), c.normal);
        EXPECT_EQ(centre(3, 2), c.selected);
        EXPECT_EQ(centre(0, 2), c.fixed);
        EXPECT_EQ(centre(2, 3), kNormalColour);  // another row
    }
}

TEST_F(PaintFixture, ActiveRowColoursTheCurrentRowExceptTheCurrentCellWhileTheSelectionShows) {
    constexpr TColor kActive = 0x654321;
    G().SetActiveRowShow(true);
    G().SetActiveRowColor(kActive);
    G().SetSelection({2, 3, 2, 3});  // the current cell (2, 3)
    auto centre = [&](int col, int row) {
        const TRect r = G().CellRect(col, row);
        return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    for (const bool showSel : {true, false}) {
        SCOPED_TRACE(showSel);
        G().SetShowSel(showSel);
        G().PaintNow();
        EXPECT_EQ(centre(1, 3), kActive);
        EXPECT_EQ(centre(4, 3), kActive);
        EXPECT_EQ(centre(2, 3), showSel ? kSelectedColour : kActive);
        EXPECT_EQ(centre(0, 3), kFixedColour);
        EXPECT_EQ(centre(1, 2), kNormalColour);
    }
}

// The selection box of each selected cell equals the box drawn alone with the cell's position
// code: column 2 closed on the left, 3 open, 4 closed on the right; a lone cell closed on both.
TEST_F(PaintFixture, SelectionStyleBoxEndsFollowTheSelectedColumns) {
    G().SetSelectionStyle(ssVista);
    G().SetOptions(ui::goFixedVertLine | ui::goFixedHorzLine | ui::goDrawFocusSelected);
    struct Case {
        ui::TGridRect selection;
        int col;
        std::uint8_t position;
    };
    const Case cases[] = {
        {{2, 2, 4, 2}, 2, 1},
        {{2, 2, 4, 2}, 3, 3},
        {{2, 2, 4, 2}, 4, 2},
        {{3, 3, 3, 3}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.col << " code " << int(c.position));
        G().SetSelection(c.selection);
        G().PaintNow();
        const int row = c.selection.Top;
        const TRect r = G().CellRect(c.col, row);
        QImage reference(200, 100, QImage::Format_RGB32);
        reference.fill(Qt::black);
        ui::TCanvas canvas(&reference);
        DrawRoundedSelectionRect(canvas, 0xFDF8F1, 0xFCEFD5, ui::clNone, ui::clNone, 0xFDFBF6, 0xFDF5E7,
                                 0xFDDE99, 0xFCEDCB, kGridColour,
                                 TRect{r.Left, r.Top, r.Right + 1, r.Bottom + 1}, c.position);
        int differing = 0;
        for (int y = r.Top; y < r.Bottom - 1; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                differing += At(x, y) != ui::FromQRgb(reference.pixel(x, y));
        EXPECT_EQ(differing, 0);
    }
    // Without the focus and without goDrawFocusSelected the box takes the unfocused colours.
    G().SetOptions(ui::goFixedVertLine | ui::goFixedHorzLine);
    G().SetSelection({3, 3, 3, 3});
    G().PaintNow();
    const TRect r = G().CellRect(3, 3);
    EXPECT_EQ(At(r.Left, (r.Top + r.Bottom) / 2), TColor(0xD9D9D9));  // the border
}

TEST_F(PaintFixture, AHiddenLastRowIsAPlainRectangleInTheGridColour) {
    G().SetHideLastRow(true);
    G().SetSelection({1, 4, 4, 4});  // selected, too
    G().PaintNow();
    for (int col = 0; col < 5; ++col) {
        SCOPED_TRACE(col);
        const TRect r = G().CellRect(col, 4);
        EXPECT_EQ(At(r.Left, r.Top), kGridColour);
        EXPECT_EQ(At(r.Right - 1, r.Bottom - 1), kGridColour);
        EXPECT_EQ(At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), kGridColour);
        EXPECT_EQ(G().ContentCount(col, 4), 0);
    }
    EXPECT_EQ(G().ContentCount(2, 3), 1);
}

TEST_F(PaintFixture, AMergedBlockIsPaintedOncePerPassAndWhole) {
    G().MergeCells(2, 1, 2, 2);
    SelectNothing();
    G().Content.clear();
    G().PaintNow();
    EXPECT_EQ(G().ContentCount(2, 1), 1);
    EXPECT_EQ(G().ContentCount(3, 1) + G().ContentCount(2, 2) + G().ContentCount(3, 2), 0);
    const TRect block = G().CellRect(2, 1);
    for (const auto& call : G().Content) {
        if (call.Col == 2 && call.Row == 1) {
            EXPECT_EQ(call.Rect, block.Inflate(-1, -1));
        }
    }
    // No grid line inside the block: the block's middle is cell colour.
    const int midX = G().CalcCellRect(2, 1).Right - 1, midY = G().CalcCellRect(2, 1).Bottom - 1;
    EXPECT_EQ(At(midX, midY), kNormalColour);
    EXPECT_EQ(At(block.Right - 1, midY), kLineColour);
    G().PaintNow();  // the next pass paints it again, once
    EXPECT_EQ(G().ContentCount(2, 1), 2);
    // Outside a pass (another painter asking) the block is painted every time.
    QImage image(100, 60, QImage::Format_RGB32);
    ui::TCanvas canvas(&image);
    G().PaintCell(canvas, 3, 2, block, 0);
    G().PaintCell(canvas, 3, 2, block, 0);
    EXPECT_EQ(G().ContentCount(2, 1), 4);
}

// Real column 1 is hidden: the block at real columns 3..4 shows at displayed columns 2..3 and is
// painted there, from whichever of its cells is asked.
TEST(BasePaintHidden, ABlockRightOfAHiddenColumnPaintsInPlace) {
    TGridOnForm<THiddenColumnGrid> host(100, 60, 5, 5, 1);
    THiddenColumnGrid& g = *host.G;
    g.SetScrollBars(ui::ssNone);
    g.SetGridLineColor(kLineColour);
    g.SetSelection({-1, -1, -1, -1});
    g.MergeCells(3, 2, 2, 2);
    g.PaintNow();
    EXPECT_EQ(g.ContentCount(2, 2), 1);
    EXPECT_EQ(g.ContentCount(3, 2) + g.ContentCount(2, 3) + g.ContentCount(3, 3), 0);
    const TRect a = g.CalcCellRect(2, 2), b = g.CalcCellRect(3, 3);
    for (const auto& call : g.Content) {
        if (call.Col == 2 && call.Row == 2) {
            EXPECT_EQ(call.Rect, (TRect{a.Left, a.Top, b.Right, b.Bottom}).Inflate(-1, -1));
        }
    }
    EXPECT_EQ(host.At(a.Right - 1, a.Bottom - 1), kNormalColour);  // no line inside the block
    EXPECT_EQ(host.At(b.Right - 1, a.Bottom - 1), kLineColour);
    // Only the block's bottom-right cell invalid: the covered cell paints the block, in place.
    g.Content.clear();
    const TRect corner{b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2};
    g.InvalidateRect(&corner, false);
    g.Update();
    ASSERT_EQ(g.Content.size(), 1u);
    EXPECT_EQ(g.Content[0].Col, 2);
    EXPECT_EQ(g.Content[0].Row, 2);
    EXPECT_EQ(g.Content[0].Rect, (TRect{a.Left, a.Top, b.Right, b.Bottom}).Inflate(-1, -1));
}

}  // namespace
}  // namespace grid
