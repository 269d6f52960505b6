#pragma once
// A grid of 8 x 12 cells of 40 x 20 pixels on a shown, active form for the click and release tests,
// with the pointer state the grid's own left press leaves. Where that press is not part of a test's
// gesture (the framework's press runs instead), the test sets the documented fields it would have
// set: the touch start, the fixed-cell sizing start, the fill drag's start selection.
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/forms.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/harness.h"
#include "undo_keys.h"

#include <gtest/gtest.h>

#include <memory>

namespace grid {

class TGridPointerAccess {
public:
    // A fill drag started at the selection `atPress`, whose block the press copied.
    static void StartFillDrag(ZOzeVuzuroVize& g, const ui::TGridRect& atPress) {
        g.FDropSelection = atPress;
        g.FEditDisable = true;
        g.FMouseResize = true;
    }
    static void StartTouch(ZOzeVuzuroVize& g, ui::TPoint at) {
        g.FScrollStart = true;
        g.ptdown = at;
        g.FTimeStart = ui::GetTickCount();
        g.FTopDown = g.TopRow();
        g.FLeftRight = g.LeftCol();
    }
    static void StartFixedColSizing(ZOzeVuzuroVize& g, int col) {
        g.FSizingFixed = true;
        g.FSizeFixed = true;
        g.FSizingFixedCol = col;
    }
    static void StartFixedRowSizing(ZOzeVuzuroVize& g, int row) {
        g.FSizingFixedR = true;
        g.FSizeFixedR = true;
        g.FSizingFixedRow = row;
    }
    static bool FilterListShown(const ZOzeVuzuroVize& g) { return g.FilterDropDownShown(); }
    // An edit pending on the current cell (as a custom editor leaves it), its snapshot taken.
    static void PendingEdit(ZOzeVuzuroVize& g) {
        g.StoreOldCell(g.Col(), g.Row());
        g.FEditing = true;
    }
};

}  // namespace grid

namespace editingtest {

class ReleaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(50, 50, 460, 330));
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 300, 80, 21);
        g = new grid::ZOzeVuzuroVize(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 440, 260);
        g->SetDefaultColWidth(40);
        g->SetDefaultRowHeight(20);
        g->SetColCount(8);
        g->SetRowCount(12);
        g->SetFixedRows(1);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        g->SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        ui::SetKeyState(ui::VK_CONTROL, false);
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    ui::TPoint Centre(int col, int row) const {
        const ui::TRect r = g->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A press and release at one point, the press point recorded as the grid's press records it.
    void Click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        uitest::MouseDown(g, x, y, Qt::LeftButton, mods);
        g->Clickposx = x;
        g->Clickposy = y;
        uitest::MouseUp(g, x, y, Qt::LeftButton, mods);
        uitest::Flush();
    }
    void ClickCell(int col, int row) {
        const ui::TPoint p = Centre(col, row);
        Click(p.X, p.Y);
    }
    // The pointer drags the header of displayed column `from` to column `to` through a point halfway.
    void HeaderDrag(int from, int to) {
        const ui::TPoint a = Centre(from, 0), b = Centre(to, 0);
        uitest::MouseDown(g, a.X, a.Y);
        g->Clickposx = a.X;
        g->Clickposy = a.Y;
        uitest::MouseMove(g, (a.X + b.X) / 2, b.Y, Qt::LeftButton);
        uitest::MouseMove(g, b.X, b.Y, Qt::LeftButton);
        uitest::MouseUp(g, b.X, b.Y);
    }
    // An undo store the grid records into from here on, Ctrl+Z and Ctrl+Y bound to it (LinkStore);
    // it outlives the grid.
    grid::TZvGridUndoRedo& Recording() {
        undoStore = std::make_unique<grid::TZvGridUndoRedo>(nullptr);
        LinkStore(*g, *undoStore);
        return *undoStore;
    }
    QStringList Column(int col) const {
        QStringList texts;
        for (int r = g->FixedRows(); r < g->RowCount(); ++r) texts << g->Cells(col, r);
        return texts;
    }

    std::unique_ptr<grid::TZvGridUndoRedo> undoStore;  // before the form, which goes first
    std::unique_ptr<ui::TForm> form;
    ui::TEdit* other = nullptr;
    grid::ZOzeVuzuroVize* g = nullptr;
};

}  // namespace editingtest
