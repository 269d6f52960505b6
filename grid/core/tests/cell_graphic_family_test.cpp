// The cell graphic family: what each add operation leaves in the cell, what the queries answer
// and what the remove operations keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/ui/image_list.h"

namespace grid {
namespace {

// Images is not given to the grid here; cases that need an image list call SetGridImages, and the
// first case relies on there being none. The row height of 22 is the number the expand and scroll
// bar cases expect back.
struct TFamilyGrid {
    TFamilyGrid() : G(nullptr), Images(16, 16) {
        G.SetColCount(4);
        G.SetRowCount(5);
        G.SetDefaultRowHeight(22);
    }
    ZOzeVuzuroVize G;
    ui::TImageList Images;
};

// Each case is a named function run on a grid of its own, so cases cannot affect each other and
// can be reordered freely.
TEST(CellGraphicFamily, EdgeCases) {
    struct TCase {
        std::string Name;
        std::function<void(TFamilyGrid&)> Check;
    };
    const std::vector<TCase> cases = {
        {"image operations need an image list",
         [](TFamilyGrid& t) {
             // Without a list both calls leave the cell as it was: no graphic, and for the data
             // image no index in the text either.
             t.G.AddImageIdx(1, 1, 2, haLeft, vaTop);
             t.G.AddDataImage(1, 2, 2, haLeft, vaTop);
             EXPECT_EQ(t.G.GetCellGraphic(1, 1), nullptr);
             EXPECT_EQ(t.G.GetCellGraphic(1, 2), nullptr);
             EXPECT_EQ(t.G.Cells(1, 2), QString());
         }},
        {"a data image writes its index into an empty cell only",
         [](TFamilyGrid& t) {
             t.G.SetGridImages(&t.Images);
             // For a data image the cell's text is the image index, so 3 is written as "3".
             t.G.AddDataImage(1, 1, 3, haLeft, vaTop);
             EXPECT_EQ(t.G.Cells(1, 1), QStringLiteral("3"));
             t.G.SetCells(1, 2, QStringLiteral("1"));
             // Text that is already there wins over the index passed in: the cell becomes a data
             // image but keeps "1".
             t.G.AddDataImage(1, 2, 3, haLeft, vaTop);
             EXPECT_EQ(t.G.Cells(1, 2), QStringLiteral("1"));
             EXPECT_TRUE(t.G.HasDataImage(1, 2));
             t.G.RemoveDataImage(1, 2);
             EXPECT_FALSE(t.G.HasDataImage(1, 2));
             // Removal empties the text even though the caller had written it before the image was
             // added.
             EXPECT_EQ(t.G.Cells(1, 2), QString());
         }},
        {"removing a data image from a bitmap cell empties the text, keeps the bitmap",
         [](TFamilyGrid& t) {
             ui::TBitmap bmp;
             t.G.SetCells(1, 1, QStringLiteral("x"));
             t.G.AddBitmap(1, 1, &bmp, false, haLeft, vaTop);
             // The cell holds a bitmap and not a data image, yet the call still clears the text;
             // only the graphic is spared.
             t.G.RemoveDataImage(1, 1);
             EXPECT_EQ(t.G.Cells(1, 1), QString());
             EXPECT_EQ(t.G.GetBitmap(1, 1), &bmp);
         }},
        {"comments ride on graphics and go with them",
         [](TFamilyGrid& t) {
             t.G.AddCheckBox(1, 1, true, false);
             // The comment joins the check box's graphic instead of replacing it.
             t.G.AddComment(1, 1, QStringLiteral("note"));
             EXPECT_TRUE(t.G.HasCheckBox(1, 1));
             QString c;
             EXPECT_TRUE(t.G.IsComment(1, 1, c));
             EXPECT_EQ(c, QStringLiteral("note"));
             ui::TBitmap bmp;
             // Adding a bitmap replaces the graphic, so the check box and the comment stored with
             // it both go.
             t.G.AddBitmap(1, 1, &bmp, false, haLeft, vaTop);
             EXPECT_FALSE(t.G.HasCheckBox(1, 1));
             EXPECT_FALSE(t.G.IsComment(1, 1, c));
             // A comment with no graphic to join gets one of type ctNone. That is enough for the
             // cell to count as not empty until the comment is removed.
             t.G.SetComment(2, 2, QStringLiteral("alone"));
             EXPECT_EQ(t.G.GetCellType(2, 2), ctNone);
             EXPECT_FALSE(t.G.GetCellEmpty(2, 2));
             t.G.RemoveAllComments();
             EXPECT_EQ(t.G.GetComment(2, 2), QString());
             EXPECT_TRUE(t.G.GetCellEmpty(2, 2));
         }},
        {"removing all markers keeps ranges and node counts",
         [](TFamilyGrid& t) {
             t.G.AddProgress(1, 1, ui::clRed, ui::clWhite);
             t.G.AddScrollBar(2, 1, false);
             t.G.AddNode(2, 2);
             t.G.UpdateSubNodeCount(2, 3);
             t.G.AddMarker(3, 1, 2, 4);
             t.G.AddMarker(1, 4, 1, 1);
             t.G.RemoveAllMarkers();
             // Starting from -1 shows that GetMarker really fills in both values.
             int pos = -1, len = -1;
             // No marker was put on this progress cell, yet it answers 0 and 100; those values
             // have to survive the removal, like the scroll bar's range and the node's count.
             t.G.GetMarker(1, 1, pos, len);
             EXPECT_EQ(pos, 0);
             EXPECT_EQ(len, 100);
             EXPECT_EQ(t.G.GetScrollProp(2, 1).Range, 100);
             EXPECT_EQ(t.G.GetSubNodeCount(2), 3);
             // Nothing but the marker was in this cell, so its graphic is released and not left
             // behind empty.
             EXPECT_EQ(t.G.GetCellGraphic(3, 1), nullptr) << "a marker-only graphic goes";
         }},
        {"a balloon on a radio button keeps the button and its group",
         [](TFamilyGrid& t) {
             t.G.AddRadioButtonGroup(1, 1, rgRow, true);
             t.G.AddBalloon(1, 1, QStringLiteral("T"), QStringLiteral("body"), biWarning);
             QString title, text;
             TBalloonIcon icon = biNone;
             EXPECT_TRUE(t.G.IsBalloon(1, 1, title, text, icon));
             EXPECT_EQ(title, QStringLiteral("T"));
             EXPECT_EQ(text, QStringLiteral("body"));
             EXPECT_EQ(icon, biWarning);
             // IsBalloon asks whether the cell has a balloon in any form, HasBalloon whether the
             // balloon is the cell's own graphic. On a radio button only the first is true; on the
             // empty cell (2, 2) of the next case HasBalloon is true.
             EXPECT_FALSE(t.G.HasBalloon(1, 1));
             EXPECT_TRUE(t.G.HasRadioButtonGroup(1, 1, rgRow));
             t.G.RemoveBalloon(1, 1);
             EXPECT_FALSE(t.G.IsBalloon(1, 1, title, text, icon));
             // The button was added checked and must still be so after a balloon has come and
             // gone.
             EXPECT_TRUE(t.G.IsRadioButtonChecked(1, 1));
         }},
        {"a balloon on a check box leaves it ungrayed",
         [](TFamilyGrid& t) {
             t.G.AddCheckBox(1, 1, false, false);
             t.G.AddBalloon(1, 1, QStringLiteral("T"), QString(), biInfo);
             // The balloon must not leave a value of its own in the check box's CellAngle.
             EXPECT_EQ(t.G.GetCellGraphic(1, 1)->CellAngle(), 0);
             t.G.AddBalloon(2, 2, QStringLiteral("T"), QStringLiteral("x"), biInfo);
             EXPECT_TRUE(t.G.HasBalloon(2, 2));
             t.G.AddProgress(3, 3, 0, 0);
             t.G.AddBalloon(3, 3, QStringLiteral("T"), QStringLiteral("x"), biInfo);
             EXPECT_TRUE(t.G.HasProgress(3, 3));
         }},
        {"expand heights",
         [](TFamilyGrid& t) {
             // Without an expand button even the expanded height is just the row's height.
             EXPECT_EQ(t.G.GetExpandHeight(1, 1, true), 22);
             t.G.AddExpand(1, 1, 100);
             // With a button, false gives the normal height of 22 and true the 100 passed to
             // AddExpand; asking does not change the state, which starts collapsed.
             EXPECT_EQ(t.G.GetExpandHeight(1, 1, false), 22);
             EXPECT_EQ(t.G.GetExpandHeight(1, 1, true), 100);
             EXPECT_FALSE(t.G.GetExpandState(1, 1));
             EXPECT_TRUE(t.G.ToggleExpand(1, 1));
             EXPECT_TRUE(t.G.GetExpandState(1, 1));
             EXPECT_FALSE(t.G.ToggleExpand(2, 1)) << "no expand button";
             // A click's hook gives the row the height of the new state, and back.
             t.G.ExpandClick(1, 1, true);
             EXPECT_EQ(t.G.RowHeights(1), 100);
             t.G.ExpandClick(1, 1, false);
             EXPECT_EQ(t.G.RowHeights(1), 22);
         }},
        {"a pie value is set on pies only; shapes keep their fill colour",
         [](TFamilyGrid& t) {
             t.G.AddProgress(1, 1, ui::clRed, ui::clWhite);
             // Ignored, because the cell holds a plain progress bar; the same call on the pie
             // below moves it from 10 to 40.
             t.G.SetProgressPie(1, 1, 40);
             EXPECT_EQ(t.G.GetCellGraphic(1, 1)->CellAngle(), 0);
             t.G.AddProgressPie(2, 1, ui::clRed, 10);
             t.G.SetProgressPie(2, 1, 40);
             EXPECT_EQ(t.G.GetCellGraphic(2, 1)->CellAngle(), 40);
             t.G.AddShape(3, 1, csCircle, ui::clYellow, ui::clBlack, haLeft, vaTop);
             EXPECT_EQ(t.G.GetShapeColor(3, 1), ui::clYellow);
             // The pie was given clRed, but only a shape answers with its colour.
             EXPECT_EQ(t.G.GetShapeColor(2, 1), ui::clNone);
         }},
        {"scroll bars",
         [](TFamilyGrid& t) {
             // Without a scroll bar both queries answer -1, which keeps apart "no bar" and a bar
             // at position 0.
             EXPECT_EQ(t.G.GetScrollPosition(1, 1), -1);
             EXPECT_EQ(t.G.GetScrollProp(1, 1).Range, -1);
             t.G.SetCells(1, 1, QStringLiteral("a\nb\nc\nd"));
             t.G.AddScrollBar(1, 1, true);
             EXPECT_TRUE(t.G.HasAutoRangeScrollBar(1, 1));
             EXPECT_EQ(t.G.GetScrollProp(1, 1).PageSize, 22);
             // Compared and not fixed to a number: four lines must need a larger range than the
             // single line set next.
             const int range = t.G.GetScrollProp(1, 1).Range;
             EXPECT_GT(range, 0);
             t.G.SetCells(1, 1, QString());
             t.G.SetCellEx(1, 1, QStringLiteral("a"));
             EXPECT_LT(t.G.GetScrollProp(1, 1).Range, range) << "the range follows the text";
             t.G.SetScrollPosition(1, 1, 7);
             EXPECT_EQ(t.G.GetScrollPosition(1, 1), 7);
         }},
        {"created objects go with the graphic, given ones stay",
         [](TFamilyGrid& t) {
             ui::TBitmap* made = t.G.CreateBitmap(1, 1, true, haLeft, vaTop);
             EXPECT_EQ(t.G.GetBitmap(1, 1), made);
             // The bitmap was made by the grid and goes with the graphic, so the pointer in made
             // must not be used after this.
             t.G.RemoveBitmap(1, 1);
             EXPECT_FALSE(t.G.HasBitmap(1, 1));
             ui::TBitmap glyph;
             t.G.AddBitButton(1, 2, 40, 18, QStringLiteral("Go"), &glyph, haLeft, vaTop);
             EXPECT_TRUE(t.G.HasButton(1, 2));
             EXPECT_EQ(t.G.GetButtonText(1, 2), QStringLiteral("Go"));
             t.G.RemoveAllButtons();
             EXPECT_FALSE(t.G.HasButton(1, 2));
             // The glyph belongs to the caller and outlives the button; it was never given a size,
             // so its width is 0.
             EXPECT_EQ(glyph.Width(), 0);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFamilyGrid t;
        c.Check(t);
    }
}

}  // namespace
}  // namespace grid
