// Cell property accessors: what getters answer and create, row colours and their release rule,
// controls in cells and the column sizing veto.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/tests/test_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"

namespace grid {
namespace {

// Reading an untouched cell answers defaults without giving it properties. GetWordWraps is the
// exception, so it has to be asked after the first HasCellProperties check.
TEST(CellAccessors, GettersCreateNothingButWordWraps) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    EXPECT_EQ(g.GetColors(1, 1), ui::clNone);
    EXPECT_EQ(g.GetColorsTo(1, 1), ui::clNone);
    EXPECT_EQ(g.GetFontColors(1, 1), ui::clNone);
    EXPECT_EQ(g.GetFontSizes(1, 1), 0);
    EXPECT_EQ(g.GetFontNames(1, 1), QString());
    EXPECT_EQ(g.GetAlignments(1, 1), ui::taLeftJustify);
    EXPECT_FALSE(g.GetReadOnly(1, 1));
    EXPECT_EQ(g.GetGradients(1, 1), GradientVertical);
    EXPECT_EQ(g.GetCellControls(1, 1), nullptr);
    EXPECT_FALSE(g.HasCellProperties(1, 1));
    // This getter creates the cell's properties and answers with the grid's own WordWrap, which is
    // why the next check turns true.
    EXPECT_EQ(g.GetWordWraps(1, 1), g.WordWrap());
    EXPECT_TRUE(g.HasCellProperties(1, 1));
    g.SetFontSizes(2, 2, 14);
    EXPECT_EQ(g.GetFontSizes(2, 2), 14);
}

TEST(CellAccessors, ColorsRepaintTheCell) {
    TGridOnForm<ZOzeVuzuroVize> f(200, 120);
    f.G->SetColCount(4);
    f.G->SetRowCount(4);
    // Paints whatever the set-up left invalid; otherwise the region could already cover the cell
    // and the test would pass without SetColors doing anything.
    f.G->Update();
    ASSERT_TRUE(f.G->InvalidRegion().isEmpty());
    f.G->SetColors(2, 2, ui::clRed);
    const ui::TRect r = f.G->CellRect(2, 2);
    EXPECT_TRUE(f.G->InvalidRegion().contains(r.ToQRect()));
    // A QRegion contains a rectangle as soon as the two overlap, so this is the stricter check: no
    // pixel of the neighbour may be invalid.
    EXPECT_FALSE(f.G->InvalidRegion().contains(f.G->CellRect(3, 3).ToQRect()));
}

// Setting a row colour to clNone releases the properties of cells that held nothing else and only
// resets the colour in the others.
TEST(CellAccessors, ClearingRowColoursKeepsCellsWithMore) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&, ui::TColor)> Set;
        std::function<ui::TColor(ZOzeVuzuroVize&, int)> Get;
    };
    // In the Set functions c is the colour, in the Get functions it is the column; the row is 2
    // throughout.
    const std::vector<TCase> cases = {
        {"RowColor", [](ZOzeVuzuroVize& g, ui::TColor c) { g.SetRowColor(2, c); },
         [](ZOzeVuzuroVize& g, int c) { return g.GetColors(c, 2); }},
        {"RowColorTo", [](ZOzeVuzuroVize& g, ui::TColor c) { g.SetRowColorTo(2, c); },
         [](ZOzeVuzuroVize& g, int c) { return g.GetColorsTo(c, 2); }},
        {"RowFontColor", [](ZOzeVuzuroVize& g, ui::TColor c) { g.SetRowFontColor(2, c); },
         [](ZOzeVuzuroVize& g, int c) { return g.GetFontColors(c, 2); }},
    };
    for (const TCase& c : cases) {
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(4);
        g.SetFixedCols(1);
        c.Set(g, ui::clRed);
        EXPECT_FALSE(g.HasCellProperties(0, 2)) << c.Name << ": fixed columns are left out";
        for (int col = 1; col < 4; ++col) EXPECT_EQ(c.Get(g, col), ui::clRed) << c.Name;
        // Three kinds of cell now share the row: column 1 has only the colour, column 2 also a
        // check box and column 3 also an object value. After clearing, only column 1 may lose its
        // properties.
        g.AddCheckBox(2, 2, true, false);
        g.SetObjectEx(3, 2, 7);
        c.Set(g, ui::clNone);
        EXPECT_FALSE(g.HasCellProperties(1, 2)) << c.Name;
        EXPECT_TRUE(g.HasCheckBox(2, 2)) << c.Name;
        EXPECT_TRUE(g.IsChecked(2, 2)) << c.Name;
        EXPECT_EQ(c.Get(g, 2), ui::clNone) << c.Name;
        EXPECT_EQ(g.GetObjectEx(3, 2), 7u) << c.Name;
        EXPECT_EQ(c.Get(g, 3), ui::clNone) << c.Name;
    }
    // Here a second colour is what holds the properties: cell (2, 1) has a background besides its
    // font colour and stays, while (3, 1) had the font colour alone and is released.
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.SetRowFontColor(1, ui::clBlue);
    g.SetColors(2, 1, ui::clYellow);
    g.SetRowFontColor(1, ui::clNone);
    EXPECT_EQ(g.GetColors(2, 1), ui::clYellow) << "a coloured cell keeps its background";
    EXPECT_EQ(g.GetFontColors(2, 1), ui::clNone);
    EXPECT_FALSE(g.HasCellProperties(3, 1));
}

TEST(CellAccessors, CellControlsCountEachCellOnce) {
    TGridOnForm<ZOzeVuzuroVize> f(200, 120);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(4);
    g.SetRowCount(4);
    // The edits are declared after the grid's form and so are destroyed before it, which is why
    // the end of the test takes them out of the cells and clears their parents.
    auto a = std::make_unique<ui::TEdit>(nullptr);
    auto b = std::make_unique<ui::TEdit>(nullptr);
    g.SetCellControls(1, 2, a.get());
    // Putting b where a was replaces it, so both counts stay at 1 instead of going to 2.
    g.SetCellControls(1, 2, b.get());
    EXPECT_EQ(g.NumCellControls(), 1);
    EXPECT_EQ(g.ControlList().Count(), 1);
    EXPECT_EQ(g.GetCellControls(1, 2), b.get());
    const ui::TRect r = g.CellRect(1, 2);
    // The control starts one pixel left of and above the cell and is one pixel wider, so its right
    // edge still meets the cell's. For a cell from 64 to 128 that means left 63, width 65 and
    // right edge 128.
    EXPECT_EQ(b->Left(), r.Left - 1);
    EXPECT_EQ(b->Top(), r.Top - 1);
    EXPECT_EQ(b->Width(), r.Right - r.Left + 1);
    g.SetCellControls(2, 2, a.get());
    EXPECT_EQ(g.NumCellControls(), 2);
    g.SetCellControls(1, 2, nullptr);
    // The second clearing finds an empty cell and must not count down again: the number goes from
    // 2 to 1 and stays there.
    g.SetCellControls(1, 2, nullptr);
    EXPECT_EQ(g.NumCellControls(), 1);
    EXPECT_EQ(g.ControlList().Count(), 1);
    g.SetCellControls(2, 2, nullptr);
    b->SetParent(nullptr);
    a->SetParent(nullptr);
}

// OnColumnSize can refuse a resize, and it is asked only when the pointer is on a border in the
// header row.
TEST(CellAccessors, ColumnSizeVetoOnlyFromTheHeader) {
    TGridOnForm<ZOzeVuzuroVize> f(300, 120);
    ZOzeVuzuroVize& g = *f.G;
    g.SetColCount(5);
    g.SetRowCount(4);
    g.SetOptions(g.Options() | ui::goColSizing);
    std::vector<int> asked;
    g.OnColumnSize = [&](ui::TComponent*, int col, bool& allow) {
        asked.push_back(col);
        allow = col != 3;
    };
    // Asks for the state at the right border of a cell, three pixels below its top. The other
    // output values are needed for the call but not looked at.
    const auto sizing = [&](int col, int row) {
        ui::TGridState state = ui::gsNormal;
        int index = 0, pos = 0, ofs = 0;
        const ui::TRect r = g.CellRect(col, row);
        g.CalcSizingState(r.Right, r.Top + 3, state, index, pos, ofs);
        return state;
    };
    EXPECT_EQ(sizing(2, 0), ui::gsColSizing);
    EXPECT_EQ(sizing(3, 0), ui::gsNormal);
    // One question for each header query, with the column whose right border was hit, including
    // the one that was refused.
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    sizing(3, 2);
    EXPECT_EQ(asked.size(), 2u) << "a normal row never asks";
}

// Some writers repaint only on a change, some on every write, and some depend on whether links are
// shown; the table pins down which is which.
TEST(GridSettingWriters, RepaintAsEachWriterSays) {
    struct TCase {
        const char* Name;
        std::function<void(ZOzeVuzuroVize&)> Before;  // outside the counted repaint
        std::function<void(ZOzeVuzuroVize&)> Write;
        bool Repaints;
    };
    // Declared outside the loop so that it outlives each grid that is handed its address.
    ui::TImageList images(16, 16);
    // The unchanged cases matter most. URLShow and FormatType skip the repaint when the value
    // stays the same, whereas URLFull with links shown and VUDGradientFrom repaint even then.
    // SetGridImages does not repaint at all.
    const TCase cases[] = {
        {"URLShow changed", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetURLShow(true); }, true},
        {"URLShow unchanged", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetURLShow(false); }, false},
        {"URLShowInText changed", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetURLShowInText(true); },
         true},
        {"URLColor without links shown", [](ZOzeVuzuroVize&) {},
         [](ZOzeVuzuroVize& g) { g.SetURLColor(ui::clRed); }, false},
        {"URLColor with links shown", [](ZOzeVuzuroVize& g) { g.SetURLShow(true); },
         [](ZOzeVuzuroVize& g) { g.SetURLColor(ui::clRed); }, true},
        {"URLFull without links shown", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetURLFull(true); },
         false},
        {"URLFull unchanged with links shown", [](ZOzeVuzuroVize& g) { g.SetURLShow(true); },
         [](ZOzeVuzuroVize& g) { g.SetURLFull(false); }, true},
        {"FormatType changed", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetFormatType(ftExcel); },
         true},
        {"FormatType unchanged", [](ZOzeVuzuroVize&) {}, [](ZOzeVuzuroVize& g) { g.SetFormatType(ftVCL); },
         false},
        {"VUDGradientFrom unchanged", [](ZOzeVuzuroVize&) {},
         [](ZOzeVuzuroVize& g) { g.SetVUDGradientFrom(g.VUDGradientFrom()); }, true},
        {"GridImages", [](ZOzeVuzuroVize&) {}, [&images](ZOzeVuzuroVize& g) { g.SetGridImages(&images); },
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGridOnForm<ZOzeVuzuroVize> f(200, 120);
        // Before may itself invalidate the grid, so it has to come ahead of Update; the region is
        // then empty and only Write can fill it.
        c.Before(*f.G);
        f.G->Update();
        ASSERT_TRUE(f.G->InvalidRegion().isEmpty());
        c.Write(*f.G);
        EXPECT_EQ(!f.G->InvalidRegion().isEmpty(), c.Repaints);
    }
}

TEST(GridSettingWriters, HeaderGradientColoursAreStoredAsRGBWhoeverSetsThem) {
    ZOzeVuzuroVize g(nullptr);
    // A system colour is resolved when it is stored, so the getter answers the RGB value and not
    // the constant passed in.
    g.SetVUDGradientFrom(ui::clBtnFace);
    EXPECT_EQ(g.VUDGradientFrom(), ui::ColorToRGB(ui::clBtnFace));
    // clNone means no colour and has to come through unresolved.
    g.SetVUDGradientMirrorTo(ui::clNone);
    EXPECT_EQ(g.VUDGradientMirrorTo(), ui::clNone);
    // The control look's normal-state colours are the grid's header gradient.
    g.ControlLook().SetFixedGradientTo(ui::clWindow);
    EXPECT_EQ(g.VUDGradientTo(), ui::ColorToRGB(ui::clWindow));
    // A plain RGB value passes through unchanged.
    g.ControlLook().SetFixedGradientMirrorFrom(0x123456);
    EXPECT_EQ(g.VUDGradientMirrorFrom(), 0x123456u);
}

// Clearing a row colour keeps the properties of a merged cell, even an empty one without a colour
// of its own: they hold the block, which freeing them would break.
TEST(RowColours, ClearingKeepsTheBlocksOfMergedCells) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(5);
    // The block covers columns 2 to 3 and rows 2 to 3, so clearing row 2 meets both its base cell
    // and a covered one.
    g.MergeCells(2, 2, 2, 2);
    g.SetRowColor(2, 0x0000FF);
    g.SetRowColor(2, ui::clNone);
    EXPECT_TRUE(g.IsMergedCell(2, 2));
    EXPECT_TRUE(g.IsMergedCell(3, 2));
    // The span counts the cells beyond the base cell, so a block of 2 by 2 answers (1, 1).
    EXPECT_EQ(g.CellSpan(2, 2), (ui::TPoint{1, 1}));
    EXPECT_FALSE(g.HasCellProperties(4, 2)) << "a plain empty cell loses its properties";
}

}  // namespace
}  // namespace grid
