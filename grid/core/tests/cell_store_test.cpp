/*
 * Checks how the base grid keeps a cell's text and its optional property object, and which hooks
 * it calls on the way. Each test builds a fresh grid, changes it through the cell calls and then
 * reads back texts, properties or the notifications that the grid subclass records. GetCellEx
 * gives the displayed text, with merging and display hooks applied, while GetGridCell gives the
 * stored text. Plain cells have no property object; GetCellProperties makes one on first use, and
 * later tests copy, free or reset it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/base_grid.h"

namespace grid {
namespace {

// A base grid that counts the notifications of its cell store.
class TStoreGrid : public TBaseGrid {
public:
    TStoreGrid() : TBaseGrid(nullptr) {
        // Columns run from 0 to 4 and rows from 0 to 5, so row 5 is the last row and column 5 the
        // first index outside.
        SetColCount(5);
        SetRowCount(6);
    }
    std::vector<ui::TPoint> TextChanged;
    int LastRowChanges = 0;
    void CellTextChanged(int col, int row) override { TextChanged.push_back({col, row}); }
    void LastRowChanged() override { ++LastRowChanges; }
};

TEST(CellStore, PlainCellsKeepTheirTextWithoutPropertiesOrNotifications) {
    TStoreGrid grid;
    grid.SetCellEx(2, 3, "salt");
    EXPECT_EQ(grid.GetCellEx(2, 3), "salt");
    EXPECT_TRUE(grid.TextChanged.empty());
    EXPECT_FALSE(grid.HasCellProperties(2, 3));
    EXPECT_FALSE(grid.HasCellProps());
}

TEST(CellStore, CoveredCellsReadAndWriteTheBaseCellAndTheHooksSeeTheBaseCell) {
    TStoreGrid grid;
    // Display hooks are asked for normal rows only, so all six rows are made normal before the
    // hook is expected to fire.
    grid.SetNormalRowCount(grid.RowCount());
    grid.SetGridCell(1, 1, "base");
    grid.SetGridCell(2, 2, "own");
    grid.MergeCells(1, 1, 2, 2);
    std::vector<ui::TPoint> asked;
    grid.OnGetDisplText = [&](ui::TComponent*, int col, int row, QString&) { asked.push_back({col, row}); };
    EXPECT_EQ(grid.GetCellEx(2, 2), "base");
    EXPECT_EQ(asked, (std::vector<ui::TPoint>{{1, 1}}));
    grid.SetCellEx(2, 2, "new");
    EXPECT_EQ(grid.GetGridCell(1, 1), "new");
    // The write went to the base cell (1,1), and the covered cell still holds its own stored text
    // underneath.
    EXPECT_EQ(grid.GetGridCell(2, 2), "own");
    EXPECT_EQ(grid.TextChanged, (std::vector<ui::TPoint>{{1, 1}}));
}

TEST(CellStore, DisplayHooksApplyToNormalRowsOnly) {
    TStoreGrid grid;
    // Rows 0 to 2 are now normal: row 2 is the last one the hook may change and row 3 the first it
    // may not.
    grid.SetNormalRowCount(3);
    grid.OnGetDisplText = [](ui::TComponent*, int, int, QString& v) { v = "[" + v + "]"; };
    grid.SetCellEx(0, 2, "in");
    grid.SetCellEx(0, 3, "out");
    EXPECT_EQ(grid.GetCellEx(0, 2), "[in]");
    EXPECT_EQ(grid.GetCellEx(0, 3), "out");
}

TEST(CellStore, TheWideHookReturnsEncodedText) {
    TStoreGrid grid;
    grid.SetNormalRowCount(grid.RowCount());
    // The hook leaves the text alone, yet its presence is enough to switch to the encoded form:
    // two marker characters, then a zero before each letter, so "abc" comes back as 8 characters.
    grid.OnGetDisplWideText = [](ui::TComponent*, int, int, QString&) {};
    grid.SetCellEx(1, 1, "abc");
    const QString expected = QStringLiteral("|\\") + QChar(0) + 'a' + QChar(0) + 'b' + QChar(0) + 'c';
    EXPECT_EQ(grid.GetCellEx(1, 1), expected);
}

TEST(CellStore, WritingTheLastRowTellsLastRowChangedOnlyWhileItIsHidden) {
    struct Case {
        bool hide;
        int row;
        bool withProps;
        int calls;
    };
    const Case cases[] = {{true, 5, false, 1}, {true, 5, true, 1}, {true, 4, false, 0}, {false, 5, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hide << " row " << c.row << " props " << c.withProps);
        TStoreGrid grid;
        grid.SetHideLastRow(c.hide);
        // Reading the properties makes them, so the write below meets a cell that already has a
        // property object.
        if (c.withProps) grid.GetCellProperties(1, c.row);
        grid.SetCellEx(1, c.row, "x");
        EXPECT_EQ(grid.LastRowChanges, c.calls);
    }
}

TEST(CellStore, AttachedObjectsLeaveTheTextAsItWas) {
    TStoreGrid grid;
    EXPECT_EQ(grid.GetObjectEx(1, 1), 0u);
    EXPECT_EQ(grid.GetGraphicObjectEx(1, 1), nullptr);
    EXPECT_FALSE(grid.HasCellProperties(1, 1));  // reading made nothing
    grid.SetObjectEx(1, 1, 42);
    EXPECT_EQ(grid.GetGridCell(1, 1), "");
    EXPECT_EQ(grid.GetObjectEx(1, 1), 42u);
    grid.SetGridCell(2, 1, "kept");
    grid.SetObjectEx(2, 1, 7);
    EXPECT_EQ(grid.GetGridCell(2, 1), "kept");
    TCellGraphic graphic;
    grid.SetGraphicObjectEx(3, 1, &graphic);
    EXPECT_EQ(grid.GetGridCell(3, 1), "");
    EXPECT_EQ(grid.GetGraphicObjectEx(3, 1), &graphic);
    // The graphic is a plain TCellGraphic on the stack, the kind that is freed with its cell's
    // properties, so it must be detached before the locals go out of scope.
    grid.SetGraphicObjectEx(3, 1, nullptr);
}

TEST(CellStore, NewPropertiesAreUnmergedBaseCellsWithTheGridDefaults) {
    TStoreGrid grid;
    grid.SetWordWrap(false);
    TCellProperties* p = grid.GetCellProperties(2, 4);
    EXPECT_TRUE(grid.HasCellProps());
    EXPECT_EQ(p, grid.GetCellProperties(2, 4));  // made once
    EXPECT_EQ(p->CellSpanX(), -1);
    EXPECT_EQ(p->CellSpanY(), -1);
    EXPECT_TRUE(p->IsBaseCell());
    EXPECT_EQ(p->OwnerCol(), 2);
    EXPECT_EQ(p->OwnerRow(), 4);
    EXPECT_FALSE(p->WordWrap());
    EXPECT_EQ(p->BrushColor(), grid.Color());
    EXPECT_EQ(p->FontName(), grid.Font().Name());
    EXPECT_EQ(p->Alignment(), ui::taLeftJustify);
    EXPECT_EQ(p->VAlignment(), vtaTop);
    EXPECT_EQ(p->BrushColorTo(), ui::clNone);
}

TEST(CellStore, IndexesOutsideTheColumnsTakeThePlainPath) {
    TStoreGrid grid;
    struct Case {
        int col, row;
    };
    // Column 5 is just past the end and 7 is well past it; the check after the loop uses column 4,
    // the last valid one.
    for (const Case c : {Case{-1, 1}, Case{5, 1}, Case{7, 1}, Case{1, -1}}) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        EXPECT_FALSE(grid.HasCellProperties(c.col, c.row));
    }
    grid.GetCellProperties(4, 1);
    EXPECT_TRUE(grid.HasCellProperties(4, 1));
}

// A graphic object is freed with its cell only when it is a plain cell graphic.
TEST(CellStore, FreeingPropertiesFreesOnlyPlainCellGraphics) {
    static int destroyed = 0;
    struct TCountedGraphic : TCellGraphic {
        ~TCountedGraphic() override { ++destroyed; }
    };
    struct TOtherGraphic : ui::TPersistent {
        ~TOtherGraphic() override { ++destroyed; }
    };
    TStoreGrid grid;
    auto* plain = new TCellGraphic;
    // These two live on the stack, so the grid must not delete them. Either destructor would raise
    // the counter, which has to be 0 still after the properties are freed.
    TCountedGraphic descendant;
    TOtherGraphic other;
    grid.GetCellProperties(0, 0)->SetGraphicObject(plain);
    grid.GetCellProperties(1, 0)->SetGraphicObject(&descendant);
    grid.GetCellProperties(2, 0)->SetGraphicObject(&other);
    grid.FreeCellPropsRect(0, 0, 2, 0);  // frees `plain`; sanitizers catch a miss
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(grid.HasCellProperties(0, 0));
    EXPECT_FALSE(grid.HasCellProperties(2, 0));
}

TEST(CellStore, AssignCopiesTheCellSettingsAndTheOwnerCell) {
    TStoreGrid grid;
    TCellProperties* a = grid.GetCellProperties(1, 2);
    a->SetCellSpanX(3);
    a->SetFontSize(14);
    a->SetReadOnly(true);
    a->SetCalcType(acSUM);
    a->SetGradientDirection(GradientHorizontal);
    a->SetBrushColorTo(ui::clRed);
    TCellProperties* b = grid.GetCellProperties(3, 4);
    b->Assign(a);
    // The owner cell comes across as well: the properties stored at (3,4) now name (1,2) as their
    // owner.
    EXPECT_EQ(b->OwnerCol(), 1);
    EXPECT_EQ(b->OwnerRow(), 2);
    EXPECT_EQ(b->CellSpanX(), 3);
    EXPECT_EQ(b->FontSize(), 14);
    EXPECT_TRUE(b->ReadOnly());
    EXPECT_EQ(b->CalcType(), acNONE);  // not copied
    EXPECT_EQ(b->GradientDirection(), GradientVertical);
    EXPECT_EQ(b->BrushColorTo(), ui::clNone);
}

TEST(CellStore, ResettingClearsTextsAndSlotsWithoutFreeing) {
    TStoreGrid grid;
    TCellProperties* moved = grid.GetCellProperties(1, 1);
    grid.SetGridCell(1, 1, "x");
    grid.ResetRowCells(1);
    EXPECT_FALSE(grid.HasCellProperties(1, 1));
    EXPECT_EQ(grid.GetGridCell(1, 1), "");
    // Resetting only emptied the slot, so the object is still alive and can be put into another
    // one.
    grid.SetGridObject(2, 2, moved);  // the reference lives on elsewhere
    EXPECT_EQ(grid.GetCellProperties(2, 2), moved);
}

}  // namespace
}  // namespace grid
