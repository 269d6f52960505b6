#pragma once
// A grid on a shown, active form for the mouse-move and drag-start tests: it records the rows it
// paints, and an accessor sets the state the grid's press would leave (the press is tested with
// its own handler) and reads the hover state.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/application.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing/harness.h"

namespace grid {

class TMouseMoveTestAccess {
public:
    static void SetClicked(ZOzeVuzuroVize& g, int col, int row) {
        g.Colclicked = col;
        g.Rowclicked = row;
    }
    static void SetGridState(ZOzeVuzuroVize& g, ui::TGridState state) { g.FGridState = state; }
    static TMouseSelectMode SelectMode(const ZOzeVuzuroVize& g) { return g.FMouseSelectMode; }
};

}  // namespace grid

namespace editingtest {

class TMoveGrid : public grid::ZOzeVuzuroVize {
public:
    explicit TMoveGrid(ui::TComponent* owner) : ZOzeVuzuroVize(owner) {}
    std::set<int> PaintedRows;

protected:
    void DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state) override {
        PaintedRows.insert(row);
        ZOzeVuzuroVize::DrawCell(col, row, rect, state);
    }
};

// A 10 x 12 grid of 40 x 20 cells ("c:r" in every cell), 240 x 160, on a form; the left button
// is up at the start and at the end.
class MoveFixture : public ::testing::Test {
protected:
    using Access = grid::TMouseMoveTestAccess;
    void SetUp() override {
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(100, 100, 400, 300));
        g = new TMoveGrid(form.get());
        g->SetParent(form.get());
        g->SetColCount(10);
        g->SetRowCount(12);
        g->SetDefaultColWidth(40);
        g->SetDefaultRowHeight(20);
        g->SetBounds(10, 10, 240, 160);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 10; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SetFocus();
        g->Update();
        uitest::Flush();
    }
    void TearDown() override {
        ui::SetKeyState(ui::VK_LBUTTON, false);
        ui::SetScreenCursor(ui::crDefault);
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    ui::TPoint CellCentre(int col, int row) const {
        const ui::TRect r = g->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A move message as the window gets it (client pixels; keys are MK_ bits).
    void Move(int x, int y, int keys = 0) { g->Perform(ui::WM_MOUSEMOVE, keys, ui::MakeLParam(x, y)); }
    void Move(ui::TPoint p, int keys = 0) { Move(p.X, p.Y, keys); }

    // A second grid beside the first on a wider form, 6 x 8 cells ("oc:r"), for drags between grids.
    TMoveGrid* AddOtherGrid() {
        form->SetBounds(100, 100, 560, 300);
        auto* other = new TMoveGrid(form.get());
        other->SetParent(form.get());
        other->SetColCount(6);
        other->SetRowCount(8);
        other->SetDefaultColWidth(40);
        other->SetDefaultRowHeight(20);
        other->SetBounds(270, 10, 250, 180);
        for (int r = 0; r < other->RowCount(); ++r)
            for (int c = 0; c < other->ColCount(); ++c)
                other->SetCells(c, r, QStringLiteral("o%1:%2").arg(c).arg(r));
        return other;
    }

    std::unique_ptr<ui::TForm> form;
    TMoveGrid* g = nullptr;
};

// Both grids, each a drop target with an undo store of its own, and drags run by a script.
class TwoGridDragFixture : public MoveFixture {
protected:
    void SetUp() override {
        MoveFixture::SetUp();
        ui::SetDragRunner(&script);
        other = AddOtherGrid();
        uitest::Flush();
        for (grid::ZOzeVuzuroVize* grid :
             {static_cast<grid::ZOzeVuzuroVize*>(g), static_cast<grid::ZOzeVuzuroVize*>(other)})
            grid->DragDropSettings().SetOleDropTarget(true);
        g->SetUndoRedo(&gUndo);
        other->SetUndoRedo(&otherUndo);
    }
    void TearDown() override {
        g->SetUndoRedo(nullptr);
        other->SetUndoRedo(nullptr);
        ui::SetDragRunner(nullptr);
        MoveFixture::TearDown();
    }
    ui::TScriptedDragRunner script;
    TMoveGrid* other = nullptr;
    grid::TZvGridUndoRedo gUndo{nullptr}, otherUndo{nullptr};
};

}  // namespace editingtest
