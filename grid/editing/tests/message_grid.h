#pragma once
// A string grid on a shown, active form for the update lock and message tests: it counts its
// paints, offers three buttons as the search footer's buttons, counts the footer's clicks and
// lets the tests set the state the hover and sizing code would set.
#include "grid/core/string_grid.h"
#include "platform/ui/buttons.h"
#include "platform/ui/forms.h"
#include "platform/ui/testing/harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace editingtest {

class TMessageGrid : public grid::ZOzeVuzuroVize {
public:
    explicit TMessageGrid(ui::TComponent* owner) : ZOzeVuzuroVize(owner) {}

    int Paints = 0;
    int ForwardClicks = 0, BackwardClicks = 0, HighlightClicks = 0;
    ui::TControl* Buttons[3] = {nullptr, nullptr, nullptr};
    ui::TControl* Panel = nullptr;

    ui::TControl* SearchPanelPart(TSearchPanelPart part) const override {
        switch (part) {
            case spForwardButton: return Buttons[0];
            case spBackwardButton: return Buttons[1];
            case spHighlightButton: return Buttons[2];
            case spPanel: return Panel;
            default: return nullptr;
        }
    }
    void SearchForwardClick() override { ++ForwardClicks; }
    void SearchBackwardClick() override { ++BackwardClicks; }
    void SearchHighLightClick() override { ++HighlightClicks; }

    void SetOldSize(int width) { FOldSize = width; }
    void SetHoverFixedCell(int col, int row) {
        FHoverFixedX = col;
        FHoverFixedY = row;
    }
    ui::TPoint HoverFixedCell() const { return {FHoverFixedX, FHoverFixedY}; }
    void SetFixedSizingStates() {
        FSizeFixed = true;
        FSizeFixedR = true;
        FNoMouseLeave = true;
    }
    bool AnyFixedSizingState() const { return FSizeFixed || FSizeFixedR || FNoMouseLeave; }
    void SetMouseSelectMode(grid::TMouseSelectMode mode, bool invoked) {
        FMouseSelectMode = mode;
        Invokedchange = invoked;
    }
    grid::TMouseSelectMode MouseSelectMode() const { return FMouseSelectMode; }

protected:
    void Paint() override {
        ++Paints;
        ZOzeVuzuroVize::Paint();
    }
};

// A 5 x 6 grid of 40 x 20 cells, 240 x 160, on a form that has the focus.
class MessageGridFixture : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 300));
        grid = new TMessageGrid(form.get());
        grid->SetParent(form.get());
        grid->SetColCount(5);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(40);
        grid->SetDefaultRowHeight(20);
        grid->SetBounds(10, 10, 240, 160);
        grid->Update();
        uitest::Flush();
        grid->Paints = 0;
    }
    void TearDown() override {
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // The centre of a cell in the grid's client coordinates.
    ui::TPoint CellCentre(int col, int row) const {
        const ui::TRect r = grid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    std::unique_ptr<ui::TForm> form;
    TMessageGrid* grid = nullptr;
};

}  // namespace editingtest
